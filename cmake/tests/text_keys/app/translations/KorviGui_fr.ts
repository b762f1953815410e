<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Both</source>
        <translation>Dans les deux ; avec un point-virgule</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Enregistré</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut : %1</translation>
    </message>
    <message>
        <source>Offer_%2</source>
        <translation>Version %2 ; vous avez la %1</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>%1 tests</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Gift_%1</source>
        <translation>Un cadeau</translation>
    </message>
</context>
</TS>
