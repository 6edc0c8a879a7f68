# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The daemon's SCPI door driven by PyVISA, as a bench's script drives an instrument.

A Mosquitto of the test's own on the loopback, the virtual board on a pseudo-terminal, the
built ondavel-mqtt with a board profile and --scpi, then PyVISA's pure Python backend on
TCPIP::127.0.0.1::PORT::SOCKET: identify, close and open channels and read them back, an
interlock refused and read from SYST:ERR? with its French words whole, *RST sending the safe
value; each write checked at the board. Exits 0 when all holds, 1 with the first fault.

Usage: scpi_pyvisa.py ONDAVEL_MQTT ONDAVEL_VIRTUAL_BOARD VERSION
"""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pyvisa

PROFILE = """[voies]
1=Moteur avant
2=Moteur arrière
[groupes]
moteur=1,2
[securite]
temps_mort=50
depart=000
repli=200
"""

FRAME_LINE = re.compile(r"^\s*\d+\s+[0-9A-F]{2} [0-9A-F]{2}\s+([0-9A-F]{3})\b")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.02)
    raise AssertionError("not within %d s: %s" % (seconds, what))


def accepts(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        return True
    except OSError:
        return False


class Board:
    """ondavel-virtual-board, its frames read from what it prints."""

    def __init__(self, program):
        # Its output is a pipe here: line by line, so that the port's path comes at once.
        # stdbuf does it by preloading a library, which a sanitized build must be told to allow.
        sanitizer = os.environ.get("ASAN_OPTIONS", "")
        environment = dict(os.environ, ASAN_OPTIONS=(sanitizer + ":" if sanitizer else "")
                           + "verify_asan_link_order=0")
        self.process = subprocess.Popen(["stdbuf", "-oL", program], stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8", env=environment)
        self.path = None
        self.values = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        wait_until(lambda: self.path is not None, 5, "the virtual board's port")

    def read(self):
        for line in self.process.stdout:
            found = re.search(r"(/dev/pts/\d+)", line)
            if found and self.path is None:
                self.path = found.group(1)
            frame = FRAME_LINE.match(line)
            if frame:
                with self.lock:
                    self.values.append(int(frame.group(1), 16))

    def frames(self):
        with self.lock:
            return list(self.values)


def expect(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: %r, expected %r" % (what, actual, expected))


def drive(scpi_port, board, version):
    rm = pyvisa.ResourceManager("@py")
    # The error texts are French in UTF-8, beyond PyVISA's default ASCII.
    bench = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % scpi_port,
                             read_termination="\n", write_termination="\n",
                             encoding="utf-8", timeout=5000)
    try:
        expect(bench.query("*IDN?").split(","),
               ["Ondavel", "Carte 10 sorties", "banc", version], "*IDN?")
        expect(bench.query("SYST:ERR?"), '0,"No error"', "an empty queue")

        at_start = len(board.frames())
        bench.write("ROUT:CLOS (@1,3:4)")
        expect(bench.query("*OPC?"), "1", "*OPC? after ROUT:CLOS")
        expect(bench.query("ROUT:CLOS? (@1:4)"), "1,0,1,1", "ROUT:CLOS? after closing")
        bench.write("ROUT:OPEN (@103)")
        expect(bench.query("*OPC?"), "1", "*OPC? after ROUT:OPEN")
        expect(bench.query("ROUT:OPEN? (@1,3)"), "0,1", "ROUT:OPEN? after opening")
        wait_until(lambda: len(board.frames()) >= at_start + 2, 5, "both frames at the board")
        expect(board.frames()[at_start:], [0x00D, 0x009], "the board's frames")

        # Voie 2 shares the motor's group with Voie 1, which is closed.
        bench.write("ROUT:CLOS (@2)")
        expect(bench.query("SYST:ERR?"),
               '-221,"Settings conflict;Voie 1 et Voie 2 sont du même groupe"',
               "the interlock's refusal")
        expect(bench.query("SYST:ERR?"), '0,"No error"', "the queue once read")

        bench.write("*RST")
        expect(bench.query("*OPC?"), "1", "*OPC? after *RST")
        wait_until(lambda: board.frames()[-1:] == [0x200], 5, "the safe value at the board")
        expect(bench.query("ROUT:CLOS? (@1,10)"), "0,1", "ROUT:CLOS? after *RST")
        expect(len(board.frames()), at_start + 3, "frames in all (the refused one not sent)")
    finally:
        bench.close()
        rm.close()


def main():
    mqtt_program, board_program, version = sys.argv[1:4]
    processes = []
    with tempfile.TemporaryDirectory() as folder:
        try:
            broker_port = free_port()
            config = os.path.join(folder, "mosquitto.conf")
            with open(config, "w", encoding="utf-8") as out:
                out.write("listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n"
                          % broker_port)
            processes.append(subprocess.Popen(["mosquitto", "-c", config],
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
            wait_until(lambda: accepts(broker_port), 5, "Mosquitto listening")

            board = Board(board_program)
            processes.append(board.process)

            profile = os.path.join(folder, "banc.ini")
            with open(profile, "w", encoding="utf-8") as out:
                out.write(PROFILE)
            scpi_port = free_port()
            environment = dict(os.environ, XDG_RUNTIME_DIR=folder)
            environment.pop("ONDAVEL_PORT", None)
            daemon = subprocess.Popen(
                [mqtt_program, "--port", board.path, "--broker", "127.0.0.1:%d" % broker_port,
                 "--id", "banc", "--no-discovery", "--profile", profile,
                 "--scpi", str(scpi_port)], env=environment)
            processes.append(daemon)
            wait_until(lambda: accepts(scpi_port) or daemon.poll() is not None, 10,
                       "the SCPI door open")
            expect(daemon.poll(), None, "the daemon running")
            # The start value answered, the dead time it began over.
            wait_until(lambda: board.frames()[:1] == [0x000], 5, "the start value at the board")
            time.sleep(0.3)

            drive(scpi_port, board, version)
            daemon.send_signal(signal.SIGTERM)
            expect(daemon.wait(10), 0, "the daemon's exit code")
        except AssertionError as fault:
            print("FAIL: %s" % fault, file=sys.stderr)
            return 1
        finally:
            for process in reversed(processes):
                if process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(5)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
    print("PyVISA drove the SCPI door: identify, close, open, read back, refusal, *RST")
    return 0


if __name__ == "__main__":
    sys.exit(main())
