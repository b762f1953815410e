<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>BGeneralTermsOfService</source>
        <translation>Conditions d'utilisation</translation>
    </message>
    <message>
        <source>BPrivacyPolicy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>BrowseTitle</source>
        <translation>Test de navigation</translation>
    </message>
    <message>
        <source>button_cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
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
        <source>GDPR1_update</source>
        <translation>Nos conditions d'utilisation et notre politique de confidentialité ont changé.</translation>
    </message>
    <message>
        <source>GDPR2_init</source>
        <translation>Les deux s'ouvrent depuis les liens ci-dessous.</translation>
    </message>
    <message>
        <source>GDPR2_update</source>
        <translation>Veuillez lire les nouvelles versions et les accepter pour continuer.</translation>
    </message>
    <message>
        <source>GDPR5</source>
        <translation>En continuant, vous acceptez les deux documents.</translation>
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
    <!-- The side menu, the top bar and the network-loss notice. -->
    <message>
        <source>FullTest</source>
        <translation>Test complet</translation>
    </message>
    <message>
        <source>BrowseTest</source>
        <translation>Test de navigation</translation>
    </message>
    <message>
        <source>StreamingTest</source>
        <translation>Test de streaming</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>CardTests_%1</source>
        <translation>%1 tests</translation>
    </message>
    <message>
        <source>LoginTestsHere_%1</source>
        <translation>%1 sur cet appareil</translation>
    </message>
    <message>
        <source>SpeedTests</source>
        <translation>Tests de débit</translation>
    </message>
    <message>
        <source>BrowseTests</source>
        <translation>Tests de navigation</translation>
    </message>
    <message>
        <source>StreamTests</source>
        <translation>Tests de streaming</translation>
    </message>
    <message>
        <source>CancelNetworkChanged</source>
        <translation>Le test s'est arrêté : le réseau a changé</translation>
    </message>
    <!-- The speed test page. -->
    <message>
        <source>GetServerConfig</source>
        <translation>Chargement de la configuration du serveur…</translation>
    </message>
    <message>
        <source>ServerConnection</source>
        <translation>Connexion au serveur…</translation>
    </message>
    <message>
        <source>CachingData</source>
        <translation>Mise en route…</translation>
    </message>
    <message>
        <source>DataReception</source>
        <translation>Réception des données</translation>
    </message>
    <message>
        <source>DataUpload</source>
        <translation>Envoi des données</translation>
    </message>
    <message>
        <source>Closing</source>
        <translation>Clôture…</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <!-- The browse and streaming test pages. -->
    <message>
        <source>BrowseExplain</source>
        <translation>Le test de navigation ouvre des pages web l&apos;une après l&apos;autre, comme votre navigateur, et mesure le temps que chacune met à s&apos;afficher. Suivez leur chargement à gauche ; chaque carte en dessous donne le temps de chargement et la performance d&apos;une page.</translation>
    </message>
    <message>
        <source>BStartTest</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>PerfRate</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>LoadingTime</source>
        <translation>Temps de mise en mémoire</translation>
    </message>
    <message>
        <source>PreLoadingTime</source>
        <translation>Temps de démarrage</translation>
    </message>
    <message>
        <source>StreamExplain</source>
        <translation>Le test de streaming lit une vidéo dans plusieurs résolutions et mesure le temps qu&apos;elle met à démarrer et à attendre les données pendant la lecture. Chaque carte en dessous donne la performance d&apos;une résolution.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Interrompu</translation>
    </message>
    <message>
        <source>FCPTimeout</source>
        <translation>Trop lent</translation>
    </message>
    <message>
        <source>NetDown</source>
        <translation>Réseau coupé</translation>
    </message>
    <message>
        <source>Perform</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>StartSpeedTest</source>
        <translation>Mesurer</translation>
    </message>
    <message>
        <source>StartFullTest</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>BChooseYourServer</source>
        <translation>Choisir votre serveur</translation>
    </message>
    <message>
        <source>TestComingSoon</source>
        <translation>À venir</translation>
    </message>
    <message>
        <source>OptimizeTitle</source>
        <translation>Quelle est la vitesse de votre connexion ?</translation>
    </message>
    <message>
        <source>OptimizeInfo</source>
        <translation>Le test de débit mesure la vitesse à laquelle votre connexion reçoit et envoie des données, et la rapidité de réponse d'un serveur. Fermez les autres programmes qui utilisent le réseau pour des chiffres plus fidèles.</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Gigue</translation>
    </message>
    <message>
        <source>average</source>
        <translation>moyenne</translation>
    </message>
    <message>
        <source>AutomaticServerSelection</source>
        <translation>Sélection automatique du serveur</translation>
    </message>
    <message>
        <source>LoadingWebservice</source>
        <translation>Connexion au service…</translation>
    </message>
    <message>
        <source>MapsRetreivingInfo</source>
        <translation>Récupération des informations de la carte…</translation>
    </message>
    <message>
        <source>GetPoolError</source>
        <translation>La liste des serveurs n'a pas pu être chargée.</translation>
    </message>
    <message>
        <source>NewVersionAvailable_%2</source>
        <translation>La version %2 est disponible ; vous avez la %1.</translation>
    </message>
    <message>
        <source>map_last_update</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>GetServerConfig</source>
        <translation>Chargement de la configuration du serveur…</translation>
    </message>
    <message>
        <source>streamtest_fetching_streams</source>
        <translation>Récupération des flux…</translation>
    </message>
    <message>
        <source>streamtest_analyzing_streams</source>
        <translation>Analyse des flux…</translation>
    </message>
    <message>
        <source>streamtest_fetching_streams_manifest</source>
        <translation>Récupération du manifeste des flux…</translation>
    </message>
    <message>
        <source>streamtest_analyzing_streams_manifest</source>
        <translation>Analyse du manifeste des flux…</translation>
    </message>
    <message>
        <source>FetchError</source>
        <translation>La vidéo %1 n&apos;a pas pu être récupérée.</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>NetChanged</source>
        <translation>Votre réseau a changé pendant le test.</translation>
    </message>
    <!-- The result page and the full result. -->
    <message>
        <source>na</source>
        <translation>n.d.</translation>
    </message>
    <message>
        <source>BAnalyse</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>BCompare</source>
        <translation>Comparer</translation>
    </message>
    <message>
        <source>ChartsPacketloss</source>
        <translation>Perte de paquets</translation>
    </message>
    <message>
        <source>ChartsLoadedLatency</source>
        <translation>Latence en charge</translation>
    </message>
    <message>
        <source>ChartsLoadedJitter</source>
        <translation>Gigue en charge</translation>
    </message>
    <message>
        <source>ScoreExplanation</source>
        <translation>Votre score résume tout le test : débit descendant, montant et latence, et la qualité de chargement des pages web et des vidéos. Plus il est élevé, mieux votre connexion vous sert.</translation>
    </message>
    <message>
        <source>PerformanceExplanation</source>
        <translation>Performance, de 0 à 100 %</translation>
    </message>
    <!-- The analyses and the comparison of a finished test. -->
    <message>
        <source>ExplainBrowseResultsPercentRange</source>
        <translation>De %1 à %2</translation>
    </message>
    <message>
        <source>ExplainStreamResultsRangePoor</source>
        <translation>Lecture faible à cette résolution.</translation>
    </message>
    <message>
        <source>ExplainBrowseResultsRangePoor</source>
        <translation>Faible : les pages ont tardé à s&apos;afficher.</translation>
    </message>
    <message>
        <source>ExplainBrowseResultsRangeAverage</source>
        <translation>Moyen : les pages se sont affichées avec un peu d&apos;attente.</translation>
    </message>
    <message>
        <source>ExplainBrowseResultsRangeGreat</source>
        <translation>Excellent : les pages se sont affichées rapidement.</translation>
    </message>
    <message>
        <source>ExplainStreamResultsPercentRange</source>
        <translation>De %1 à %2</translation>
    </message>
    <message>
        <source>ExplainStreamResultsRangeAverage</source>
        <translation>Lecture moyenne à cette résolution.</translation>
    </message>
    <message>
        <source>ExplainStreamResultsRangeGreat</source>
        <translation>Excellente lecture à cette résolution.</translation>
    </message>
</context>
</TS>
