// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Commands.h"

namespace {

const QString LineOptions =
    QStringLiteral("Réglages de la ligne :\n"
                   "  -p, --port CHEMIN      le port série (sinon la variable ONDAVEL_PORT)\n"
                   "      --baud N           vitesse en bauds (9600)\n"
                   "      --data-bits N      5, 6, 7 ou 8 (8)\n"
                   "      --parity P         none, odd, even, mark ou space (none)\n"
                   "      --stop-bits N      1, 1.5 ou 2 (1)\n"
                   "      --flow F           none, hardware ou software (none)\n"
                   "      --answer-timeout MS  attente de la réponse 'U' à chaque trame (100)\n");

const QString Values =
    QStringLiteral("VALEUR : un à trois chiffres hexadécimaux jusqu'à 3FF (0x facultatif), ou dix\n"
                   "chiffres 0 ou 1, Voie 10 en tête, comme une ligne d'un fichier de séquence.\n");

} // namespace

QString helpText(Command command) {
    switch (command) {
    case Command::Ports:
        return QStringLiteral(
            "Usage : ondavel-cli ports\n\n"
            "Liste les ports série, un par ligne, champs séparés par des tabulations :\n"
            "chemin, nom stable sous /dev/serial/by-id (ou -), description, fabricant,\n"
            "identifiants vendeur:produit. Les pseudo-terminaux n'y figurent pas ; leur\n"
            "chemin s'accepte partout où un port est demandé.\n");
    case Command::Send:
        return QStringLiteral(
                   "Usage : ondavel-cli send [RÉGLAGES] [--hold MS] [--verbose] [--no-realtime]\n"
                   "                         VALEUR...\n\n"
                   "Envoie chaque valeur en une trame et attend la réponse 'U' de la carte\n"
                   "avant la suivante.\n\n"
                   "      --hold MS          attente entre deux valeurs (0)\n"
                   "      --verbose          une ligne par valeur sur la sortie d'erreur\n"
                   "      --no-realtime      sans priorité plus haute ni mémoire verrouillée\n\n") +
               LineOptions + u'\n' + Values;
    case Command::Play:
        return QStringLiteral(
                   "Usage : ondavel-cli play [RÉGLAGES] [--step MS] [--repeat N | --loop]\n"
                   "                         [--from N] [--to N] [--final VALEUR] [--verbose]\n"
                   "                         [--no-realtime] FICHIER\n\n"
                   "Joue les pas du fichier de séquence (- : l'entrée standard), une trame par\n"
                   "pas ; la réponse de chaque trame est attendue avant le pas suivant. Ctrl+C,\n"
                   "SIGTERM ou SIGHUP arrêtent le jeu, envoient --final s'il est donné et\n"
                   "ferment le port.\n\n"
                   "      --step MS          durée d'un pas (1000) ; au moins le temps d'une\n"
                   "                         trame et de sa réponse sur la ligne\n"
                   "      --repeat N         nombre de passages (1)\n"
                   "      --loop             en boucle jusqu'à Ctrl+C\n"
                   "      --from N, --to N   premier et dernier pas joués (tous)\n"
                   "      --final VALEUR     envoyée à chaque fin où le port est encore ouvert\n"
                   "      --verbose          une ligne par pas sur la sortie d'erreur\n"
                   "      --no-realtime      sans priorité plus haute ni mémoire verrouillée\n\n") +
               LineOptions + u'\n' + Values;
    case Command::Check:
        return QStringLiteral(
            "Usage : ondavel-cli check [--step MS] FICHIER...\n\n"
            "Vérifie chaque fichier de séquence (- : l'entrée standard) avec les règles de\n"
            "la fenêtre : son nombre de pas et sa durée à --step (1000 ms), ou ce qui ne\n"
            "va pas et où (ligne, colonne, octet), avec le numéro d'erreur de la fenêtre.\n");
    case Command::Show:
        return QStringLiteral(
            "Usage : ondavel-cli show [--step MS] [--svg SORTIE] FICHIER\n\n"
            "Montre la séquence en dix pistes, Voie 10 en haut, une colonne par pas, à la\n"
            "largeur du terminal ; ou, avec --svg, en image SVG (- : sortie standard), avec\n"
            "le temps en secondes quand --step est donné.\n");
    case Command::Help:
    case Command::Version:
        break;
    }
    return QStringLiteral(
        "Usage : ondavel-cli COMMANDE [OPTIONS]\n\n"
        "Commande la carte de dix sorties d'Ondavel depuis un terminal ou un script.\n\n"
        "Commandes :\n"
        "  ports                  liste les ports série\n"
        "  send VALEUR...         envoie des valeurs à la carte\n"
        "  play FICHIER           joue un fichier de séquence\n"
        "  check FICHIER...       vérifie des fichiers de séquence\n"
        "  show FICHIER           montre une séquence en dix pistes (ou en SVG)\n\n"
        "  --help                 cette aide ; « ondavel-cli COMMANDE --help » : celle d'une\n"
        "                         commande\n"
        "  --version              la version\n\n"
        "Codes de sortie : 0 fait, 1 sortie impossible à écrire, 2 usage, 3 fichier\n"
        "refusé, 4 port impossible à ouvrir, 5 pas de réponse de la carte (ou trop\n"
        "tardive), 6 mauvaise réponse, 7 port perdu, 129/130/143 interrompu\n"
        "(SIGHUP/SIGINT/SIGTERM). Voir man ondavel-cli.\n");
}
