// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CommandTable.h"

#include "cli/Commands.h"
#include "link/LineOptions.h"

#include <algorithm>
#include <climits>

namespace {

// A whole number in [low, high], into `out`.
std::optional<QString> number(const char* option, const QString& text, int low, int high,
                              int& out) {
    return wholeNumberOption(QLatin1String(option), text, low, high, out);
}

// An option of the line settings, as ondavel-mqtt takes it too.
template <const SharedOption& Shared>
std::optional<QString> setLine(Plan& plan, const QString& value) {
    // Adding 2 skips the leading dashes, since the setting is looked up by its bare name. The
    // time-out is passed apart because it is a field of the plan, not of the line settings. The
    // option is a template argument because set receives only the plan and the value, and could
    // not tell which option it serves.
    return setLineOption(QString::fromLatin1(Shared.name + 2), value, QLatin1String(Shared.name),
                         plan.line, plan.answerTimeoutMs);
}

// Uses the same bare name as setLine, so that the choices listed and the value stored concern the
// same setting.
template <const SharedOption& Shared> QStringList choicesOf() {
    return lineOptionChoices(QString::fromLatin1(Shared.name + 2));
}

// Builds the table's option from the shared one, so name, short name and value name are written
// once. With `chosen` it also carries a function that lists its choices; otherwise that pointer is
// null and must be tested before a call.
template <const SharedOption& Shared> constexpr Option lineOption(bool chosen) {
    return {Shared.name, Shared.shortName, Shared.valueName, setLine<Shared>,
            chosen ? choicesOf<Shared> : nullptr};
}

// The line settings.

const Option Port{SharedOptions::Port.name, SharedOptions::Port.shortName,
                  SharedOptions::Port.valueName, [](Plan& plan, const QString& value) {
                      // Refuses "--port=" and an empty argument here, because checkTogether looks
                      // only at whether --port was given: an empty path would pass there and would
                      // not fall back on the environment variable.
                      if (value.isEmpty())
                          return std::optional(
                              QStringLiteral("--port demande le chemin d'un port"));
                      plan.line.port = value;
                      return std::optional<QString>();
                  }};
// An empty identifier has to be refused: checkTogether reads an empty plan.via as no --via at all,
// and would then ask for a port or let --direct through beside it.
const Option Via{"--via", 0, "ID", [](Plan& plan, const QString& value) {
                     if (value.isEmpty())
                         return std::optional(
                             QStringLiteral("--via demande l'identifiant d'un démon"));
                     plan.via = value;
                     return std::optional<QString>();
                 }};
// The null value name makes this a switch: the parser then refuses "--direct=x", takes no
// following argument and passes an empty string, which is ignored. The clash with --via is left to
// checkTogether, as either may come first.
const Option Direct{"--direct", 0, nullptr, [](Plan& plan, const QString&) {
                        plan.direct = true;
                        return std::optional<QString>();
                    }};
const Option Baud = lineOption<SharedOptions::Baud>(false);
const Option DataBits = lineOption<SharedOptions::DataBits>(true);
const Option ParityOption = lineOption<SharedOptions::Parity>(true);
const Option StopBitsOption = lineOption<SharedOptions::StopBits>(true);
const Option Flow = lineOption<SharedOptions::Flow>(true);
const Option AnswerTimeout = lineOption<SharedOptions::AnswerTimeout>(false);

// The others.

const Option Hold{"--hold", 0, "MS", [](Plan& plan, const QString& value) {
                      // The upper bound is that of the int the wait is kept in; 0 is accepted and
                      // means no wait between two values.
                      return number("--hold", value, 0, INT_MAX, plan.holdMs);
                  }};
const Option Step{SharedOptions::Step.name, 0, SharedOptions::Step.valueName,
                  [](Plan& plan, const QString& value) {
                      // Tells a --step that was written from the default length, even when both
                      // are the same number. It is set before the value is checked, which does no
                      // harm: on a refusal the parser returns the error and not the plan.
                      plan.stepGiven = true;
                      return plan.setStep(QLatin1String(SharedOptions::Step.name), value);
                  }};
const Option Repeat{SharedOptions::Repeat.name, 0, SharedOptions::Repeat.valueName,
                    [](Plan& plan, const QString& value) {
                        return plan.setRepeat(QLatin1String(SharedOptions::Repeat.name), value);
                    }};
// Does not look at --repeat here, because the two may come in either order; checkTogether refuses
// the pair once the whole line is read.
const Option Loop{"--loop", 0, nullptr, [](Plan& plan, const QString&) {
                      plan.loop = true;
                      return std::optional<QString>();
                  }};
// Checks this bound alone. Whether it lies after --to can be told only at the end of the line, in
// checkTogether.
const Option From{"--from", 0, "N", [](Plan& plan, const QString& value) {
                      return plan.setFrom(QStringLiteral("--from"), value);
                  }};
const Option To{"--to", 0, "N", [](Plan& plan, const QString& value) {
                    return plan.setTo(QStringLiteral("--to"), value);
                }};
const Option Final{"--final", 0, "VALEUR",
                   [](Plan& plan, const QString& value) { return plan.setFinal(value); }};
// An empty name is refused because an empty svgOut stands for no SVG asked for; --vcd follows the
// same rule. checkTogether relies on it when it compares the two outputs, so that two unset names
// do not count as the same file.
const Option Svg{"--svg", 0, "SORTIE", [](Plan& plan, const QString& value) {
                     if (value.isEmpty())
                         return std::optional(
                             QStringLiteral("--svg demande le nom du fichier à écrire"));
                     plan.svgOut = value;
                     return std::optional<QString>();
                 }};
const Option Vcd{"--vcd", 0, "SORTIE", [](Plan& plan, const QString& value) {
                     if (value.isEmpty())
                         return std::optional(
                             QStringLiteral("--vcd demande le nom du fichier à écrire"));
                     plan.vcdOut = value;
                     return std::optional<QString>();
                 }};
// An empty record stands for no recording, so an empty name accepted here would slip past the rule
// that --dry-run excludes --record.
const Option Record{"--record", 0, "SORTIE", [](Plan& plan, const QString& value) {
                        if (value.isEmpty())
                            return std::optional(
                                QStringLiteral("--record demande le nom du fichier à écrire"));
                        plan.record = value;
                        return std::optional<QString>();
                    }};
const Option Stats{"--stats", 0, nullptr, [](Plan& plan, const QString&) {
                       plan.stats = true;
                       return std::optional<QString>();
                   }};
// profilePath is an optional, so an empty name would count as a profile given and not as a wish
// for the user's own; hence the refusal.
const Option Profile{"--profile", 0, "FICHIER", [](Plan& plan, const QString& value) {
                         if (value.isEmpty())
                             return std::optional(
                                 QStringLiteral("--profile demande le nom d'un fichier de profil"));
                         plan.profilePath = value;
                         return std::optional<QString>();
                     }};
// Adds to a list, so "--on 1 --on 2" keeps both channels. --on and --off fill separate lists: the
// order within each is kept, the order between the two is not.
const Option On{"--on", 0, "VOIE", [](Plan& plan, const QString& value) {
                    if (value.isEmpty())
                        return std::optional(QStringLiteral("--on demande une voie"));
                    plan.onChannels << value;
                    return std::optional<QString>();
                }};
const Option Off{"--off", 0, "VOIE", [](Plan& plan, const QString& value) {
                     if (value.isEmpty())
                         return std::optional(QStringLiteral("--off demande une voie"));
                     plan.offChannels << value;
                     return std::optional<QString>();
                 }};
// The range starts at 10, so the 0 that stands for an automatic width cannot be written by the
// user: "--width 0" is refused, and leaving the option out is the way to get it.
const Option Width{"--width", 0, "N", [](Plan& plan, const QString& value) {
                       return number("--width", value, 10, 100'000, plan.width);
                   }};
const Option Verbose{"--verbose", 0, nullptr, [](Plan& plan, const QString&) {
                         plan.verbose = true;
                         return std::optional<QString>();
                     }};
const Option DryRun{"--dry-run", 0, nullptr, [](Plan& plan, const QString&) {
                        plan.dryRun = true;
                        return std::optional<QString>();
                    }};
const Option Json{"--json", 0, nullptr, [](Plan& plan, const QString&) {
                      plan.json = true;
                      return std::optional<QString>();
                  }};
// The one switch here that clears a flag: plan.realtime starts true, and the others set theirs.
const Option NoRealtime{"--no-realtime", 0, nullptr, [](Plan& plan, const QString&) {
                            plan.realtime = false;
                            return std::optional<QString>();
                        }};

// Shared by the commands whose opensPort is true (send, play, session): optionOf searches this
// table after the command's own, so these options are not repeated in the lists below. An option
// added here is accepted by those three at once.
const OptionUse LineOptions[] = {
    {Port, SharedOptions::Port.help},
    {Via, "par le démon de cet identifiant, qui dit son port\n"
          "                         (sinon par celui qui tient le port, s'il y en a un)"},
    {Direct, "par le port lui-même, jamais par un démon"},
    {Baud, SharedOptions::Baud.help},
    {DataBits, SharedOptions::DataBits.help},
    {ParityOption, SharedOptions::Parity.help},
    {StopBitsOption, SharedOptions::StopBits.help},
    {Flow, SharedOptions::Flow.help},
    {AnswerTimeout, SharedOptions::AnswerTimeout.help},
};

// A null help does not hide an option from the parser, which goes by the name alone. Here the
// entry of --on carries the written form of both options, and --off has no text of its own.
const OptionUse SendOptions[] = {
    {Hold, "attente entre deux valeurs (0)"},
    {On, "allume une voie (numéro ou nom), les autres inchangées", "--on VOIE, --off VOIE"},
    {Off, nullptr},
    {Profile, "le profil de la carte (sinon ~/.config/ondavel/profil.ini)"},
    {Verbose, "une ligne par valeur sur la sortie d'erreur"},
    {NoRealtime, "sans priorité plus haute ni mémoire verrouillée"},
};

// --from and --to share one entry in the same way as --on and --off. The spaces after each \n
// belong to the text and keep the continuation lines at one indent, so a reworded help must keep
// them.
const OptionUse PlayOptions[] = {
    {Step, "durée d'un pas (1000) ; au moins le temps d'une\n"
           "                         trame et de sa réponse sur la ligne"},
    {Repeat, "nombre de passages (1)"},
    {Loop, "en boucle jusqu'à Ctrl+C"},
    {From, "premier et dernier pas joués (tous)", "--from N, --to N"},
    {To, nullptr},
    {Final, "envoyée à chaque fin où le port est encore ouvert\n"
            "                         (sinon la valeur de repli du profil)"},
    {Profile, "le profil de la carte (sinon ~/.config/ondavel/profil.ini)"},
    {Record, "le jeu tel qu'il s'est passé, en chronogramme VCD\n"
             "                         écrit au fil du jeu (- : sortie standard)"},
    {Stats, "les chiffres du jeu à la fin (avec --record aussi)"},
    {Verbose, "une ligne par pas sur la sortie d'erreur"},
    {DryRun, "sans port : une ligne par trame sur la sortie standard,\n"
             "                         échéance (ms), pas, passage et valeur"},
    {NoRealtime, "sans priorité plus haute ni mémoire verrouillée"},
};

// --step and --repeat are absent on purpose of the session's own syntax: they go on its play
// lines, read from standard input. On the command line they are refused as unknown for this
// command.
const OptionUse SessionOptions[] = {
    {Final, "envoyée à la fin de l'entrée, à quit, à un signal et à\n"
            "                         chaque faute où le port est encore ouvert"},
    {Profile, "le profil de la carte (sinon ~/.config/ondavel/profil.ini)"},
    {Json, "chaque réponse en un objet JSON sur une ligne"},
    {NoRealtime, "sans priorité plus haute ni mémoire verrouillée"},
};

// state does not open the port, so optionOf does not search LineOptions for it and the three
// options it takes are listed here. Because --port is among them, checkTogether asks state for a
// port too, from the option or the environment, unless --via is given.
const OptionUse StateOptions[] = {
    {Port, SharedOptions::Port.help},
    {Via, "par le démon de cet identifiant"},
    {Direct, "la valeur gardée ici, jamais celle d'un démon"},
};

// No entry has a help text here or in the next table: the usage texts of check and show describe
// these options in their own words, and must be updated by hand when an option is added.
const OptionUse CheckOptions[] = {
    {Step, nullptr},
    {Profile, nullptr},
};

const OptionUse ShowOptions[] = {
    {Step, nullptr}, {Svg, nullptr}, {Vcd, nullptr}, {Width, nullptr}, {Profile, nullptr}};

// One row per command: name, operands as written, summary, kind of operands, whether it opens the
// port, its own options, usage text, then the functions that run it. The kind of operands drives
// takeOperands, and opensPort decides whether the line options are accepted. The rows with a
// second function (send, play, session, state) are those that accept --via, so a new command that
// takes --via needs a look at both.
const Command Commands[] = {
    {"ports",
     "",
     "liste les ports série",
     Operands::None,
     false,
     {},
     "Usage : ondavel-cli ports\n\n"
     "Liste les ports série, un par ligne, champs séparés par des tabulations :\n"
     "chemin, nom stable sous /dev/serial/by-id (ou -), description, fabricant,\n"
     "identifiants vendeur:produit, identifiant du démon qui tient le port (ou -).\n"
     "Les pseudo-terminaux n'y figurent que tenus par un démon ; leur chemin\n"
     "s'accepte partout où un port est demandé.\n",
     runPorts},
    {"send", "VALEUR...", "envoie des valeurs à la carte", Operands::Values, true, SendOptions,
     "Usage : ondavel-cli send [RÉGLAGES] [--hold MS] [--profile FICHIER] [--verbose]\n"
     "                         [--no-realtime] VALEUR... | --on VOIE | --off VOIE\n\n"
     "Envoie chaque valeur en une trame et attend la réponse 'U' de la carte\n"
     "avant la suivante. --on et --off partent de la dernière valeur confirmée par\n"
     "la carte sur ce port (gardée dans $XDG_RUNTIME_DIR/ondavel). Avec un profil,\n"
     "une voie d'un groupe éteint d'abord les autres ; une voie à durée maximale\n"
     "est éteinte à son terme avant la fin (une impulsion).\n\n",
     runSend, runSendThrough},
    {"play", "FICHIER", "joue un fichier de séquence", Operands::OneFile, true, PlayOptions,
     "Usage : ondavel-cli play [RÉGLAGES] [--step MS] [--repeat N | --loop]\n"
     "                         [--from N] [--to N] [--final VALEUR] [--profile FICHIER]\n"
     "                         [--record SORTIE] [--stats] [--verbose]\n"
     "                         [--dry-run] [--no-realtime] FICHIER\n\n"
     "Joue les pas du fichier de séquence (- : l'entrée standard), une trame par\n"
     "pas ; la réponse de chaque trame est attendue avant le pas suivant. Ctrl+C,\n"
     "SIGTERM ou SIGHUP arrêtent le jeu, envoient --final s'il est donné (sinon\n"
     "la valeur de repli du profil) et ferment le port. Une séquence qui enfreint\n"
     "les règles du profil est refusée avant d'ouvrir le port (code 3).\n\n"
     "Avec --record, chaque trame partie est un changement des fils Voie_1 à\n"
     "Voie_10 et chaque réponse 'U' une impulsion du fil reponse, au temps de\n"
     "l'horloge monotone depuis la première trame ; les fautes y sont des\n"
     "commentaires. Avec --record ou --stats, une ligne de chiffres à la fin, sur\n"
     "la sortie standard (sur la sortie d'erreur avec --record -) : pas joués,\n"
     "retard médian et pire des trames sur leur échéance, réponse la plus lente,\n"
     "dérive sur le jeu.\n\n",
     runPlay, runPlayThrough},
    {"session", "", "garde le port et prend une commande par ligne", Operands::None, true,
     SessionOptions,
     "Usage : ondavel-cli session [RÉGLAGES] [--final VALEUR] [--profile FICHIER]\n"
     "                            [--json] [--no-realtime]\n\n"
     "Garde le port ouvert et lit une commande par ligne sur l'entrée standard ;\n"
     "chaque commande reçoit une ligne de réponse sur la sortie standard, aussitôt :\n"
     "  send VALEUR            ok VALEUR une fois que la carte a répondu\n"
     "  wait MS                ok après MS millisecondes\n"
     "  state                  ok VALEUR (la dernière confirmée par la carte) ou inconnu\n"
     "  play FICHIER [--step MS] [--repeat N]\n"
     "                         ok à la fin du jeu\n"
     "  quit                   ok, puis la fin (comme la fin de l'entrée)\n"
     "Les lignes vides et celles qui commencent par # sont ignorées. Une erreur\n"
     "répond « erreur CODE texte », CODE étant le code de sortie de la même faute\n"
     "(2, 3, 5, 6 : la session continue ; 7 : elle finit avec le code 7).\n\n",
     runSession, runSessionThrough},
    {"state", "", "dit la dernière valeur confirmée par la carte", Operands::None, false,
     StateOptions,
     "Usage : ondavel-cli state [--port CHEMIN] [--via ID | --direct]\n\n"
     "Écrit sur la sortie standard la dernière valeur que la carte a confirmée sur\n"
     "ce port, ou « inconnu ». Quand un démon tient le port, c'est la sienne ;\n"
     "sinon celle que les programmes gardent dans $XDG_RUNTIME_DIR/ondavel, sans\n"
     "ouvrir le port (l'ouvrir redémarre certaines cartes).\n\n",
     runState, runStateThrough},
    {"check", "FICHIER...", "vérifie des fichiers de séquence", Operands::Files, false,
     CheckOptions,
     "Usage : ondavel-cli check [--step MS] [--profile FICHIER] FICHIER...\n\n"
     "Vérifie chaque fichier de séquence (- : l'entrée standard) avec les règles de\n"
     "la fenêtre : son nombre de pas et sa durée à --step (1000 ms), ou ce qui ne\n"
     "va pas et où (ligne, colonne, octet), avec le numéro d'erreur de la fenêtre.\n"
     "Avec un profil de la carte (--profile, sinon ~/.config/ondavel/profil.ini\n"
     "s'il existe), chaque pas qui enfreint ses règles (groupes, durée maximale à\n"
     "--step, temps mort) est nommé sur la sortie d'erreur. Un profil qui ne se lit\n"
     "pas est refusé avec sa ligne (code 2).\n",
     runCheck},
    {"show", "FICHIER", "montre une séquence en dix pistes (ou en SVG, en VCD)", Operands::OneFile,
     false, ShowOptions,
     "Usage : ondavel-cli show [--step MS] [--svg SORTIE] [--vcd SORTIE] [--width N]\n"
     "                         [--profile FICHIER] FICHIER\n\n"
     "Montre la séquence en dix pistes, Voie 10 en haut, une colonne par pas, en\n"
     "blocs de --width pas, ou à la largeur du terminal (ou de la variable COLUMNS),\n"
     "noms des voies compris ; ou, avec --svg, en image SVG (- : sortie standard),\n"
     "avec le temps en secondes quand --step est donné ; ou, avec --vcd, en\n"
     "chronogramme VCD (Value Change Dump, lu par PulseView, sigrok-cli et\n"
     "GTKWave) : un pas tous les --step (1000 ms), les dix voies en fils Voie_1 à\n"
     "Voie_10, le temps en microsecondes. Les pistes portent les noms des voies du\n"
     "profil de la carte.\n",
     runShow},
};

// Gives the first match in table order, or null. The tables live as long as the program, so the
// pointer can be kept.
template <typename Matches>
const Option* findOption(std::span<const OptionUse> uses, const Matches& matches) {
    for (const OptionUse& use : uses) {
        if (matches(use.option))
            return &use.option;
    }
    return nullptr;
}

} // namespace

std::span<const Command> commands() {
    return Commands;
}

std::span<const OptionUse> lineOptions() {
    return LineOptions;
}

// Compares whole names, case included: "sen" and "Send" both give null, and the parser then
// refuses the command as unknown.
const Command* commandNamed(QStringView name) {
    for (const Command& command : Commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// Looks in the command's own list first, then in the line options if it opens the port. For
// "--port", send finds the line's option, state its own and check none, which is how checkTogether
// knows whom to ask for a port. It knows long names only: "-p" gives null unless translated by
// optionOfShortName first.
const Option* optionOf(const Command& command, QStringView name) {
    const auto named = [name](const Option& option) { return name == QLatin1String(option.name); };
    const Option* option = findOption(command.options, named);
    // Groups as (option || !opensPort) ? option : search, so a command that opens no port gets its
    // null back as it is.
    return option || !command.opensPort ? option : findOption(LineOptions, named);
}

// Accepts exactly a dash and one character, so the parser cuts "-pPATH" to "-p" before asking. The
// search is not limited to the command being run: a letter must therefore mean the same option
// everywhere, and the caller still has to check with optionOf that the command takes it.
const Option* optionOfShortName(QStringView name) {
    if (name.size() != 2 || name[0] != u'-')
        return nullptr;
    const auto named = [name](const Option& option) {
        // Options without a short name carry 0; the first test keeps them from matching.
        return option.shortName != 0 && name[1] == QLatin1Char(option.shortName);
    };
    // The line options go first, so they would win over a command's option with the same letter.
    if (const Option* option = findOption(LineOptions, named))
        return option;
    // Then the commands in table order, where the first option with the letter is taken.
    for (const Command& command : Commands) {
        if (const Option* option = findOption(command.options, named))
            return option;
    }
    return nullptr;
}
