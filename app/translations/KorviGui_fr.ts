<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>BrowseTitle</source>
        <translation>Test de navigation</translation>
    </message>
    <message>
        <source>button_cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>dataSentToServerKO</source>
        <translation>Le résultat n'a pas pu être envoyé au serveur.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Téléchargement</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Test complet</translation>
    </message>
    <message>
        <source>GDPR1_init</source>
        <translation>Veuillez lire et accepter nos conditions d'utilisation et notre politique de confidentialité pour continuer.</translation>
    </message>
    <message>
        <source>history</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>kbps</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>kiops</source>
        <translation>Kibit/s</translation>
    </message>
    <message>
        <source>Latency</source>
        <translation>Latence</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Chargement…</translation>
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
        <source>NoConnection</source>
        <translation>Pas de connexion à internet.</translation>
    </message>
    <message>
        <source>ResultsLoading</source>
        <translation>Chargement de vos résultats…</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>SpeedTest</source>
        <translation>Test de débit</translation>
    </message>
    <message>
        <source>StreamTitle</source>
        <translation>Test de streaming</translation>
    </message>
    <message>
        <source>TestCanceled</source>
        <translation>Le test a été annulé.</translation>
    </message>
    <message>
        <source>unexpected_error_occured</source>
        <translation>Une erreur inattendue s'est produite (%1).</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
</context>
</TS>
