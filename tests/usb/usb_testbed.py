#!/usr/bin/python3
"""An emulated Velkor 10 on USB for the libusb driver, without hardware.

umockdev builds a test bed with the instrument's USB device (04d8:000c, its
sysfs attributes and descriptors, interrupt endpoints 0x01 and 0x81) and
answers the usbfs requests libusb makes on its device node: capabilities,
claim and release, submit, reap and discard of URBs. Each frame written to
endpoint 0x01 goes to a velkor-sim process; its reply completes the next read
of endpoint 0x81. `velkor` then runs under umockdev's preload library with
VELKOR_DEVICE=usb.

    usb_testbed.py VELKOR VELKOR_SIM [PRESENCE_WATCH]

runs the cases below and exits non-zero when one fails. With PRESENCE_WATCH
it also plugs and unplugs the emulated instrument around the instrument
indicator (hot-plug events and the once-a-second device list), which must
follow without a single frame reaching the instrument. The script runs
itself under umockdev's preload library, which its plug events need.
"""

import ctypes
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("UMockdev", "1.0")
from gi.repository import UMockdev  # noqa: E402

# Requests of linux/usbdevice_fs.h on a 64-bit system.
GET_CAPABILITIES = 0x8004551A
CLAIM_INTERFACE = 0x8004550F
RELEASE_INTERFACE = 0x80045510
SUBMIT_URB = 0x8038550A
DISCARD_URB = 0x550B
REAP_URB = 0x4008550C
REAP_URB_NDELAY = 0x4008550D
GET_DRIVER = 0x41045508
CONNECT_INFO = 0x40085511
DISCONNECT_CLAIM = 0x8108551B
USB_IOCTL = 0xC0105512  # here: detaching a kernel driver

URB_SIZE = 56  # struct usbdevfs_urb
URB_STATUS, URB_BUFFER, URB_LENGTH, URB_ACTUAL = 4, 16, 24, 28
ENOENT, EAGAIN, ENODATA, ENOTTY = 2, 11, 61, 25

DEVNODE = "/dev/bus/usb/001/002"

DESCRIPTORS = bytes(
    [0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0xD8, 0x04, 0x0C, 0x00, 0x00, 0x01,
     0x01, 0x02, 0x00, 0x01]  # device: USB 2.0, 04d8:000c, one configuration
    + [0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0x80, 0x32]  # configuration 1, 32 bytes
    + [0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0x00, 0x00, 0x00]  # interface 0, two endpoints
    + [0x07, 0x05, 0x01, 0x03, 0x40, 0x00, 0x01]  # 0x01 out, interrupt, 64 bytes
    + [0x07, 0x05, 0x81, 0x03, 0x40, 0x00, 0x01]  # 0x81 in, interrupt, 64 bytes
)


PR_SET_PDEATHSIG = 1
LIBC = ctypes.CDLL(None, use_errno=True)


def end_with_parent():
    """Run in each helper child: it goes when this script goes, also when the
    script is killed, so no simulator is left holding ctest's output pipe."""
    LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Instrument(UMockdev.IoctlBase):
    """The usbfs side of the device node, relaying frames to a simulator."""

    def __init__(self, sim_socket):
        super().__init__()
        self.sim = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.sim.connect(sim_socket)
        self.sim.setblocking(False)
        self.pending_in = []  # IN URBs waiting for a reply
        self.done = []  # URBs to be reaped
        self.requests = set()

    def do_handle_ioctl(self, client):
        request = client.get_request()
        self.requests.add(request)
        arg = client.get_arg()
        if request == GET_CAPABILITIES:
            data = arg.resolve(0, 4)
            data.update(0, struct.pack("<I", 0))
            client.complete(0, 0)
        elif request in (CLAIM_INTERFACE, RELEASE_INTERFACE, DISCONNECT_CLAIM):
            client.complete(0, 0)
        elif request in (GET_DRIVER, USB_IOCTL):
            client.complete(-1, ENODATA)  # no kernel driver bound
        elif request == SUBMIT_URB:
            self.submit(arg.resolve(0, URB_SIZE))
            client.complete(0, 0)
        elif request in (REAP_URB, REAP_URB_NDELAY):
            self.reap(client, arg.resolve(0, 8))
        elif request == DISCARD_URB:
            self.discard(client)
        else:
            client.complete(-1, ENOTTY)
        return True

    def submit(self, urb):
        fields = bytes(urb.retrieve())
        endpoint = fields[1]
        length = struct.unpack_from("<i", fields, URB_LENGTH)[0]
        buffer = urb.resolve(URB_BUFFER, length)
        if endpoint & 0x80:
            self.pending_in.append((urb, buffer))
        else:
            try:
                self.sim.send(bytes(buffer.retrieve()))
            except OSError:
                pass  # the simulator vanished: nothing answers
            self.finish(urb, 0, length)

    def finish(self, urb, status, actual):
        urb.update(URB_STATUS, struct.pack("<i", status))
        urb.update(URB_ACTUAL, struct.pack("<i", actual))
        self.done.append(urb)

    def poll_replies(self):
        while self.pending_in:
            try:
                reply = self.sim.recv(64)
            except BlockingIOError:
                return
            except OSError:
                return
            urb, buffer = self.pending_in.pop(0)
            buffer.update(0, reply)
            self.finish(urb, 0, len(reply))

    def reap(self, client, pointer):
        self.poll_replies()
        if not self.done:
            client.complete(-1, EAGAIN)
            return
        pointer.set_ptr(0, self.done.pop(0))
        client.complete(0, 0)

    def discard(self, client):
        # The argument is the URB's address in the client; only pending reads
        # can be discarded.
        if not self.pending_in:
            client.complete(-1, 22)
            return
        urb, _ = self.pending_in.pop(0)
        self.finish(urb, -ENOENT, 0)
        client.complete(0, 0)


DEVICE = """P: /devices/pci0000:00/0000:00:14.0/usb1/1-1
N: bus/usb/001/002
E: DEVNAME=/dev/bus/usb/001/002
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
E: BUSNUM=001
E: DEVNUM=002
E: PRODUCT=4d8/c/100
A: idVendor=04d8\\n
A: idProduct=000c\\n
A: busnum=1\\n
A: devnum=2\\n
A: speed=12\\n
A: bConfigurationValue=1\\n
A: bNumConfigurations=1\\n
A: bNumInterfaces= 1\\n
A: manufacturer=Velkor\\n
A: product=Velkor 10\\n
H: descriptors=%s
"""


SYSPATH = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1"
PRELOAD = "libumockdev-preload.so.0"


def plain_environment():
    """The environment of helper programs that are not under test."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return env


def make_testbed():
    testbed = UMockdev.Testbed.new()
    testbed.add_from_string(DEVICE % DESCRIPTORS.hex().upper())
    return testbed


class Bed:
    """A simulator with the given options behind an emulated USB instrument."""

    def __init__(self, velkor_sim, work, sim_options):
        self.socket = os.path.join(work, "sim.sock")
        # Its own process group, ended with this script.
        self.sim = subprocess.Popen(
            [velkor_sim, "--socket", self.socket, "--state", os.path.join(work, "state"),
             "--apply-script", "bundled", *sim_options], stdout=subprocess.DEVNULL,
            env=plain_environment(), start_new_session=True, preexec_fn=end_with_parent)
        try:
            for _ in range(600):
                if os.path.exists(self.socket):
                    break
                time.sleep(0.05)
            self.testbed = UMockdev.Testbed.new()
            self.testbed.add_from_string(DEVICE % DESCRIPTORS.hex().upper())
            self.instrument = Instrument(self.socket)
            self.testbed.attach_ioctl(DEVNODE, self.instrument)
        except BaseException:
            self.close()
            raise

    def run(self, velkor, *args):
        # A sanitized build must accept the preload library ahead of its runtime.
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, VELKOR_DEVICE="usb", LD_PRELOAD="libumockdev-preload.so.0",
                   UMOCKDEV_DIR=self.testbed.get_root_dir(),
                   ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
        return subprocess.run([velkor, *args], env=env, capture_output=True, text=True,
                              timeout=120, preexec_fn=end_with_parent)

    def close(self):
        try:
            os.killpg(self.sim.pid, signal.SIGTERM)
            self.sim.wait(timeout=10)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.sim.pid, signal.SIGKILL)
            self.sim.wait()


# name, simulator options, velkor arguments ({cache}: a fresh folder), exit
# status, a text the output must hold, files the cache folder must then hold
CASES = [
    ("ping", [], ["ping"], 0, "Device is connected to USB interface", []),
    ("valve database read", [], ["valves", "--read", "--cache", "{cache}"], 0,
     "630 valves", ["manufacturers.bin", "valves.bin"]),
    ("instrument never answers", ["--no-reply"], ["ping"], 1,
     "Device is not responding!\n  Device not reply: nothing came back within 250 ms", []),
    ("wrong check byte", ["--bad-check"], ["valves", "--read", "--cache", "{cache}"], 1,
     "Device is not responding!\n  Error CRC: the reply's check byte is", []),
]


class PresenceBed:
    """An emulated USB bus the instrument is plugged into and out of, with
    its device node relaying to a logging simulator, and the indicator
    watching it."""

    def __init__(self, velkor_sim, work):
        self.log = os.path.join(work, "sim.log")
        self.socket = os.path.join(work, "sim.sock")
        self.sim = subprocess.Popen(
            [velkor_sim, "--socket", self.socket, "--state", os.path.join(work, "state"),
             "--log", self.log], stdout=subprocess.DEVNULL, env=plain_environment(),
            start_new_session=True, preexec_fn=end_with_parent)
        for _ in range(600):
            if os.path.exists(self.socket):
                break
            time.sleep(0.05)
        self.testbed = UMockdev.Testbed.new()
        self.instrument = Instrument(self.socket)
        self.watch = None

    def start_watch(self, presence_watch, *args):
        env = dict(os.environ, VELKOR_DEVICE="usb", LD_PRELOAD=PRELOAD,
                   UMOCKDEV_DIR=self.testbed.get_root_dir())
        self.watch = subprocess.Popen([presence_watch, *args], env=env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True,
                                      preexec_fn=end_with_parent)

    def plug(self):
        # Adding the device sends its "add" event; removing it sends none.
        self.testbed.add_from_string(DEVICE % DESCRIPTORS.hex().upper())
        self.testbed.attach_ioctl(DEVNODE, self.instrument)

    def unplug(self):
        self.testbed.uevent(SYSPATH, "remove")
        self.testbed.detach_ioctl(DEVNODE)
        self.testbed.remove_device(SYSPATH)

    def said(self, seconds=5.0):
        """The indicator's next line, or None when it says nothing in time."""
        ready, _, _ = select.select([self.watch.stdout], [], [], seconds)
        return self.watch.stdout.readline().strip() if ready else None

    def exchanges(self):
        """What the simulator logged besides its connections."""
        with open(self.log, encoding="utf-8") as log:
            return [line.strip() for line in log
                    if line.strip() not in ("connected", "disconnected", "stopped")
                    and not line.startswith("listening on")]

    def close(self):
        if self.watch:
            self.watch.stdin.close()
            try:
                self.watch.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.watch.kill()
                self.watch.wait()
        try:
            os.killpg(self.sim.pid, signal.SIGTERM)
            self.sim.wait(timeout=10)
        except ProcessLookupError:
            pass


# name, presence_watch arguments
PRESENCE_CASES = [
    ("indicator follows hot-plug", []),
    ("indicator follows the device list", ["--poll"]),
]


def presence_case(presence_watch, velkor_sim, args):
    """The problems seen while the instrument is plugged, unplugged and
    plugged again under a running indicator."""
    with tempfile.TemporaryDirectory(prefix="velkor-usb-") as work:
        bed = PresenceBed(velkor_sim, work)
        try:
            bed.start_watch(presence_watch, *args)
            problems = []
            steps = [("at start", None, "absent"), ("plugged in", bed.plug, "present"),
                     ("unplugged", bed.unplug, "absent"), ("plugged in again", bed.plug, "present")]
            for when, step, expected in steps:
                if step:
                    step()
                said = bed.said()
                if said != expected:
                    problems.append(f"{when}: the indicator said {said!r}, expected {expected!r}")
                    break
            if bed.said(1.5) is not None:
                problems.append("the indicator changed with nothing plugged or unplugged")
            if bed.instrument.requests:
                problems.append(f"requests reached the instrument: {sorted(bed.instrument.requests)}")
        finally:
            bed.close()
        exchanges = bed.exchanges()
        if exchanges:
            problems.append(f"the simulator exchanged frames: {exchanges[:3]}")
        return problems


def report(name, problems, output=""):
    print(("FAILED " if problems else "ok     ") + name)
    for problem in problems:
        print("    " + problem)
    if problems and output:
        print("    output: " + output.strip().replace("\n", "\n    "))
    return bool(problems)


def main():
    # Plug events (umockdev's uevents) are sent from this process.
    if PRELOAD not in os.environ.get("LD_PRELOAD", ""):
        env = dict(os.environ, LD_PRELOAD=PRELOAD)
        os.execve(sys.executable, [sys.executable, *sys.argv], env)
    velkor, velkor_sim = sys.argv[1], sys.argv[2]
    presence_watch = sys.argv[3] if len(sys.argv) > 3 else None
    failures = 0
    for name, sim_options, args, status, text, files in CASES:
        with tempfile.TemporaryDirectory(prefix="velkor-usb-") as work:
            cache = os.path.join(work, "cache")
            os.mkdir(cache)
            bed = Bed(velkor_sim, work, sim_options)
            try:
                result = bed.run(velkor, *[a.format(cache=cache) for a in args])
            finally:
                bed.close()
            output = result.stdout + result.stderr
            problems = []
            if result.returncode != status:
                problems.append(f"exit status {result.returncode}, expected {status}")
            if text not in output:
                problems.append(f"no '{text}' in the output")
            problems += [f"no {f} in the cache folder" for f in files
                         if not os.path.exists(os.path.join(cache, f))]
            if SUBMIT_URB not in bed.instrument.requests:
                problems.append("no transfer reached the emulated device")
            failures += report(name, problems, output)
    for name, args in PRESENCE_CASES if presence_watch else []:
        failures += report(name, presence_case(presence_watch, velkor_sim, args))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
