// SPDX-FileCopyrightText: 2026 The Ondavel developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for the output board: shows each frame the program sends and answers it,
// on a pseudo-terminal (no hardware needed) or on a serial device given on the command line.

#include "core/BoardAnswers.h"
#include "core/Version.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Parses the command line into an answer and an optional device, opens either that device or a new
// pseudo-terminal in raw mode, then loops on blocking reads until one fails. The bytes read go
// through one BoardAnswers object, which hands back readings: a frame is numbered, printed and
// answered, while a stray byte is only reported. The answer is chosen once at startup, and an
// empty one stands for silence throughout. Exit status is 0 for help and version, 2 for a bad
// command line, 1 when the line can't be opened or read.
const char* const usage =
    "Usage : ondavel-virtual-board [--silent | --wrong-byte] [PÉRIPHÉRIQUE]\n"
    "\n"
    "Carte de sorties virtuelle pour essayer Ondavel sans le matériel.\n"
    "Sans PÉRIPHÉRIQUE, crée un pseudo-terminal et affiche son chemin, à taper dans\n"
    "« Configuration RS232 » comme port. Avec un PÉRIPHÉRIQUE (par exemple\n"
    "/dev/ttyUSB1 relié par un câble croisé au port d'Ondavel), l'utilise à 9600 bauds, 8N1.\n"
    "\n"
    "Chaque trame reçue est affichée (octets, valeur hexadécimale, Voie 10 à Voie 1),\n"
    "puis la carte répond 'U' (0x55), comme la vraie.\n"
    "\n"
    "  --silent      ne répond jamais (Ondavel signale « Pas de signal de réception ! »)\n"
    "  --wrong-byte  répond 'x' (0x78) au lieu de 'U' (Ondavel signale « Erreur 07 »)\n"
    "  --help        affiche cette aide\n"
    "  --version     affiche la version\n";

// Raw mode matters because frames are binary: line editing, character translation or signal keys
// would alter or swallow bytes. The current settings are read first so that only the needed ones
// change.
void makeRaw(int fd) {
    termios line{};
    ::tcgetattr(fd, &line);
    ::cfmakeraw(&line);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // enables reception.
    line.c_cflag |= CLOCAL | CREAD;
    // One byte is enough to wake read() and no timer runs, so the main loop sleeps while the line
    // is idle.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::cfsetspeed(&line, B9600);
    ::tcsetattr(fd, TCSANOW, &line);
}

// Needs a frame of at least two bytes, high byte first. Bytes 02 01 give 0x0201, where bit 9 and
// bit 0 are set, so Voie 10 and Voie 1 show 1 and the others 0.
void printFrame(long number, const QByteArray& frame) {
    const auto high = static_cast<unsigned char>(frame.at(0));
    const auto low = static_cast<unsigned char>(frame.at(1));
    const auto value = static_cast<OutputValue>((high << 8) | low);
    std::printf("%6ld   %02X %02X  %s      ", number, high, low,
                qPrintable(outputValueText(value)));
    for (int voie = 10; voie >= 1; --voie) {
        std::printf("%3d", (value >> (voie - 1)) & 1);
    }
    std::printf("\n");
    // Without the flush, rows would sit in the buffer when stdout is a pipe or a file, as the
    // program goes back to a blocking read.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QByteArray answer(1, AckByte);
    const char* answerOption = nullptr;
    const char* device = nullptr;
    // Returns the exit status so that a caller can report and leave main in one statement.
    const auto refuse = [](const std::string& message) {
        std::fprintf(stderr, "ondavel-virtual-board : %s\n\n%s", message.c_str(), usage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs("ondavel-virtual-board " ONDAVEL_VERSION "\n", stdout);
            return 0;
        } else if (arg == "--silent" || arg == "--wrong-byte") {
            // A board either answers or does not: two answers asked for is a mistake to say,
            // not one to settle by the order of the options.
            if (answerOption != nullptr && arg != answerOption)
                return refuse(std::string(answerOption) + " et " + arg + " s'excluent");
            // Kept to compare by content with a later option: repeating --silent is accepted,
            // mixing it with --wrong-byte is refused.
            answerOption = argv[i];
            if (arg == "--silent")
                answer.clear();
            else
                answer = QByteArrayLiteral("x");
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return refuse("option inconnue : " + arg);
        } else if (device != nullptr) {
            return refuse("un seul périphérique, « " + arg + " » est de trop");
        } else {
            // A lone "-" also lands here and is taken as a device path.
            device = argv[i];
        }
    }

    int line = -1;
    int heldOpen = -1; // our own end of the pseudo-terminal: no hang-up between openings
    std::string path;
    if (device != nullptr) {
        // O_NOCTTY keeps the serial device from becoming the controlling terminal, where a hang-up
        // on the line could signal this process.
        line = ::open(device, O_RDWR | O_NOCTTY);
        if (line == -1) {
            std::fprintf(stderr, "Impossible d'ouvrir %s : %s\n", device, std::strerror(errno));
            return 1;
        }
        path = device;
    } else {
        char name[256] = {};
        // line receives the master side, which this program reads and writes; name receives the
        // path of the slave side, which the user types in.
        if (::openpty(&line, &heldOpen, name, nullptr, nullptr) == -1) {
            std::fprintf(stderr, "Pas de pseudo-terminal : %s\n", std::strerror(errno));
            return 1;
        }
        // Set before the path is shown. With echo left on, an answer written to the master would
        // come back as received bytes.
        makeRaw(heldOpen);
        path = name;
    }
    if (device != nullptr) {
        makeRaw(line);
    }

    std::printf("Carte virtuelle prête.\n");
    if (device == nullptr) {
        std::printf("Dans « Configuration RS232 », tapez comme port : %s\n", path.c_str());
    } else {
        std::printf("À l'écoute sur %s (9600 bauds, 8N1).\n", path.c_str());
    }
    if (!answer.isEmpty()) {
        std::printf("Réponse à chaque trame : '%c' (0x%02X).\n", answer.at(0),
                    static_cast<unsigned char>(answer.at(0)));
    } else {
        std::printf("Réponse : aucune (--silent).\n");
    }
    std::printf("Ctrl+C pour quitter.\n\n");
    std::printf(" Trame  Octets  Hex  Voie");
    for (int voie = 10; voie >= 1; --voie) {
        std::printf("%3d", voie);
    }
    std::printf("\n");
    std::fflush(stdout);

    // Lives outside the loop, so its state carries over from one read to the next: a read may end
    // anywhere in the byte stream.
    BoardAnswers board;
    board.setAnswer(answer);
    long frames = 0;
    char bytes[256];
    for (;;) {
        const ssize_t got = ::read(line, bytes, sizeof bytes);
        if (got <= 0) {
            // An interrupted read is no failure of the line, so it is tried again.
            if (got == -1 && errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "Lecture impossible sur %s : %s\n", path.c_str(),
                         got == 0 ? "fin de fichier" : std::strerror(errno));
            return 1;
        }
        for (const BoardAnswers::Reading& reading : board.receive(QByteArrayView(bytes, got))) {
            if (!reading.isFrame) {
                std::printf("        %02X      octet hors trame, ignoré\n",
                            static_cast<unsigned char>(reading.bytes.at(0)));
                continue;
            }
            // Incremented before use, so numbering starts at 1 and stray bytes don't count.
            printFrame(++frames, reading.bytes);
            if (!board.answer().isEmpty() &&
                ::write(line, board.answer().constData(), std::size_t(board.answer().size())) !=
                    board.answer().size()) {
                // A failed answer is reported but doesn't end the loop; later frames are still
                // shown.
                std::fprintf(stderr, "Réponse impossible : %s\n", std::strerror(errno));
            }
        }
    }
}
