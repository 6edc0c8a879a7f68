// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mqtt/BrokerErrorText.h"

#include "link/SystemErrorText.h"

#include <mosquitto.h>

// Two independent lookups turn numbers from the MQTT library and the broker into French phrases
// for the daemon's messages. The first reads the result code of a library call, the second the
// code a broker gives when it turns a connection down. They share no state, and each ends in a
// text carrying the bare number, so a code without a case still yields a usable message.
QString brokerErrorText(int result, int systemError) {
    switch (result) {
    // Only this case reads `systemError`; for every other result its value is ignored.
    case MOSQ_ERR_ERRNO:
        return systemErrorText(systemError);
    case MOSQ_ERR_NOMEM:
        return QStringLiteral("mémoire épuisée");
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
    case MOSQ_ERR_MALFORMED_UTF8:
        return QStringLiteral("le broker a envoyé un message mal formé");
    case MOSQ_ERR_INVAL:
        return QStringLiteral("réglage refusé par la bibliothèque MQTT");
    case MOSQ_ERR_NO_CONN:
        return QStringLiteral("pas de connexion");
    case MOSQ_ERR_CONN_REFUSED:
        return QStringLiteral("connexion refusée");
    case MOSQ_ERR_CONN_LOST:
        return QStringLiteral("connexion perdue");
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QStringLiteral("échec de TLS (certificat ou nom du broker)");
    case MOSQ_ERR_AUTH:
        return QStringLiteral("identifiants refusés");
    case MOSQ_ERR_ACL_DENIED:
        return QStringLiteral("accès refusé par le broker");
    case MOSQ_ERR_EAI:
    case MOSQ_ERR_LOOKUP:
        return QStringLiteral("nom du broker introuvable");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("le broker ne répond plus");
    case MOSQ_ERR_TIMEOUT:
        return QStringLiteral("délai dépassé");
    default:
        break;
    }
    // Success has no case either: result 0 would give "erreur MQTT 0", so callers ask only after a
    // failure.
    return QStringLiteral("erreur MQTT %1").arg(result);
}

QString connectionRefusedText(int reason) {
    switch (reason) {
    // Each pair joins an MQTT 3.1.1 return code (1 to 5) with its MQTT 5 reason code (132 to 136).
    // The two series do not run in the same order: 3 goes with 136, 4 with 134 and 5 with 135.
    case 1:
    case 132:
        return QStringLiteral("version du protocole refusée par le broker");
    case 2:
    case 133:
        return QStringLiteral("identifiant de client refusé par le broker");
    case 3:
    case 136:
        return QStringLiteral("broker indisponible");
    case 4:
    case 134:
        return QStringLiteral("nom d'utilisateur ou mot de passe refusé");
    case 5:
    case 135:
        // Mosquitto answers a wrong password this way too.
        return QStringLiteral("connexion non autorisée par le broker (utilisateur, mot de passe "
                              "ou droits)");
    default:
        break;
    }
    return QStringLiteral("connexion refusée par le broker (code %1)").arg(reason);
}
