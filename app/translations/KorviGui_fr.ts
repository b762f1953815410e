<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>kbps</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>kiops</source>
        <translation>Kibit/s</translation>
    </message>
    <message>
        <source>Mbps</source>
        <translation>Mbit/s</translation>
    </message>
    <message>
        <source>Miops</source>
        <translation>Mibit/s</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>ResultsLoading</source>
        <translation>Chargement de vos résultats…</translation>
    </message>
    <message>
        <source>TestCanceled</source>
        <translation>Le test a été annulé.</translation>
    </message>
    <message>
        <source>dataSentToServerKO</source>
        <translation>Le résultat n'a pas pu être envoyé au serveur.</translation>
    </message>
    <message>
        <source>lookupTwoLines</source>
        <translation>Première ligne
Deuxième ligne</translation>
    </message>
    <message>
        <source>lookupDollar</source>
        <translation>Pri$xx en $</translation>
    </message>
</context>
</TS>
