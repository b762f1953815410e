<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainWindow</name>
    <message>
        <source>kbps</source>
        <translation>kbps</translation>
    </message>
    <message>
        <source>kiops</source>
        <translation>Kibit/s</translation>
    </message>
    <message>
        <source>Mbps</source>
        <translation>Mbps</translation>
    </message>
    <message>
        <source>Miops</source>
        <translation>Mibit/s</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>ResultsLoading</source>
        <translation>Loading your results…</translation>
    </message>
    <message>
        <source>TestCanceled</source>
        <translation>The test was cancelled.</translation>
    </message>
    <message>
        <source>dataSentToServerKO</source>
        <translation>The result could not be sent to the server.</translation>
    </message>
    <message>
        <source>lookupTwoLines</source>
        <translation>First line
Second line</translation>
    </message>
    <message>
        <source>lookupDollar</source>
        <translation>Pri$xce in $</translation>
    </message>
    <message>
        <source>englishOnly</source>
        <translation>Only in English</translation>
    </message>
</context>
</TS>
