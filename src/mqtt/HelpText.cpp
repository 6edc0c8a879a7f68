// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BridgeOptions.h"

#include "link/LineOptions.h"

// Puts together the French help text of ondavel-mqtt and returns it as one string, without
// printing it. The text has three parts: the usage and the heading of the serial line's options,
// the list of those options taken from the table shared with ondavel-cli, and the daemon's own
// options with its topics. Defaults such as localhost:1883 or 10240 Kio are written out in the
// text and not read from the settings, so a default changed elsewhere must be changed here by
// hand.
QString bridgeHelpText() {
    const QString head = QStringLiteral(
        "Usage : ondavel-mqtt [OPTIONS]\n"
        "Relie une carte Ondavel à un broker MQTT (domotique, tableaux de bord),\n"
        "et la sert à ondavel-cli et aux scripts par une porte locale (socket Unix).\n"
        "\n"
        "Ligne série (comme ondavel-cli) :\n");
    // The line's options as ondavel-cli lists them, from their one table; the daemon's own
    // follow, aligned with them.
    const QString own = QStringLiteral(
        "\n"
        "Broker :\n"
        "      --broker HÔTE[:PORT] (localhost:1883)\n"
        "      --id NOM             nom de la carte dans les sujets (son nom sous\n"
        "                           /dev/serial/by-id, sinon celui du port)\n"
        "      --topic-prefix P     début des sujets (ondavel) : P/NOM/...\n"
        "      --tls-ca FICHIER     certificat de l'autorité du broker (TLS)\n"
        "      --tls-cert FICHIER   certificat du client, si le broker en demande un\n"
        "      --tls-key FICHIER    sa clé (lisible de son seul propriétaire)\n"
        "      --username NOM       utilisateur du broker\n"
        "      --password-file F    mot de passe lu dans F (ou ONDAVEL_MQTT_PASSWORD)\n"
        "      --sequences DOSSIER  fichiers de séquence jouables à distance\n"
        "      --records DOSSIER    où sequence/play écrit ses relevés (« record »)\n"
        "      --record-limit KIO   taille d'un relevé au plus (10240 Kio)\n"
        "      --discovery-prefix P découverte Home Assistant sous P (homeassistant)\n"
        "      --no-discovery       sans découverte Home Assistant\n"
        "      --initial VALEUR     valeur envoyée à chaque ouverture du port\n"
        "      --final VALEUR       valeur envoyée à l'arrêt (SIGTERM, SIGINT, SIGHUP)\n"
        "                           (sinon la valeur de repli du profil)\n"
        "      --profile FICHIER    profil de la carte (noms, groupes, sécurité ;\n"
        "                           sinon ~/.config/ondavel/profil.ini s'il existe)\n"
        "      --config FICHIER     les mêmes réglages, une clé par ligne (clé = valeur)\n"
        "      --verbose            chaque trame dans le journal\n"
        "\n"
        "Porte locale ($XDG_RUNTIME_DIR/ondavel/NOM.sock, /run/ondavel sous systemd) :\n"
        "      --no-mqtt            sans broker : la porte locale seule\n"
        "      --socket-group G     groupe admis à la porte locale (dialout)\n"
        "      --help, --version\n"
        "\n"
        "Sujets sous P/NOM/ : status, voie/N/set et voie/N/state (ON, OFF, TOGGLE),\n"
        "value/set et value/state, sequence/play, sequence/stop, sequence/state, error.\n"
        "Voir « man ondavel-mqtt ».\n");
    // The order matters: `head` ends on the serial line's heading, and `own` opens with the blank
    // line that closes that list. 27 is the column where descriptions start in `own`: "      --id
    // NOM" takes 14 characters and 13 spaces follow. Moving that column means changing both.
    return head + lineOptionsHelp(27) + own;
}
