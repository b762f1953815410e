<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainWindow</name>
    <message>
        <source>Both</source>
        <translation>In both; with a semicolon</translation>
    </message>
    <message>
        <source>EnglishOnly</source>
        <translation>Only here</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Saved with %1</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Offer_%2</source>
        <translation>Version %2, you have %1</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>%1 tests</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Gift_%1</source>
        <translation>A gift</translation>
    </message>
</context>
</TS>
