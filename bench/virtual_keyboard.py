"""A keyboard kept open on a Wayland compositor (zwp_virtual_keyboard_v1), as a real one is:
one device whose keymap is set once, each press two key events. wtype, by contrast, starts a
process, makes a new keyboard and uploads a keymap for every key, which costs tens of
milliseconds and makes XWayland tell every X client of a new keyboard map; that is the tool's
cost, not the press's. Spoken in the Wayland wire format by hand: Debian has no Python
binding for Wayland, and the few requests below are all it takes."""
import array
import os
import socket
import struct
import time

# Keycode 9 (evdev 1) is Print; nothing else is on this keyboard.
KEYMAP = b"""xkb_keymap {
xkb_keycodes "(unnamed)" { minimum = 8; maximum = 255; <K1> = 9; };
xkb_types "(unnamed)" { include "complete" };
xkb_compatibility "(unnamed)" { include "complete" };
xkb_symbols "(unnamed)" { key <K1> {[Print]}; };
};
\0"""
PRINT = 1
DISPLAY_ID = 1
KEYMAP_XKB_V1 = 1


class VirtualKeyboard:
    def __init__(self, env):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"]))
        self.last_id = DISPLAY_ID
        self.received = b""
        registry = self.new_id()
        self.send(DISPLAY_ID, 1, struct.pack("<I", registry))  # wl_display.get_registry
        offered = {}
        for obj, opcode, args in self.until_sync():
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", args)
                interface = args[8:8 + length - 1].decode()
                offered[interface] = name
        seat = self.bind(registry, offered["wl_seat"], "wl_seat", 1)
        manager = self.bind(registry, offered["zwp_virtual_keyboard_manager_v1"],
                            "zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self.new_id()
        self.send(manager, 0, struct.pack("<II", seat, self.keyboard))  # create_virtual_keyboard
        keymap = os.memfd_create("keymap")
        os.write(keymap, KEYMAP)
        self.send(self.keyboard, 0, struct.pack("<II", KEYMAP_XKB_V1, len(KEYMAP)), [keymap])
        os.close(keymap)
        for _ in self.until_sync():
            pass

    def close(self):
        self.send(self.keyboard, 3, b"")  # destroy
        self.sock.close()

    def press_print(self):
        """Print down and up, as the compositor gets them from a keyboard; returns once the
        compositor has read both."""
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self.send(self.keyboard, 1, struct.pack("<III", now, PRINT, 1))
        self.send(self.keyboard, 1, struct.pack("<III", now, PRINT, 0))
        for _ in self.until_sync():
            pass

    def new_id(self):
        self.last_id += 1
        return self.last_id

    def bind(self, registry, name, interface, version):
        new = self.new_id()
        text = interface.encode() + b"\0"
        padded = text + b"\0" * (-len(text) % 4)
        self.send(registry, 0, struct.pack("<II", name, len(text)) + padded +
                  struct.pack("<II", version, new))
        return new

    def send(self, obj, opcode, payload, fds=()):
        message = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
        self.sock.sendmsg([message], ancillary)

    def until_sync(self):
        """The events before the answer to a wl_display.sync sent now."""
        callback = self.new_id()
        self.send(DISPLAY_ID, 0, struct.pack("<I", callback))
        while True:
            obj, opcode, args = self.next_event()
            if obj == callback:
                return
            if obj == DISPLAY_ID and opcode == 0:  # wl_display.error
                raise RuntimeError("the compositor reported a protocol error")
            yield obj, opcode, args

    def next_event(self):
        while len(self.received) < 8 or \
                len(self.received) < struct.unpack_from("<I", self.received, 4)[0] >> 16:
            data, ancillary, _flags, _addr = self.sock.recvmsg(65536, socket.CMSG_SPACE(64))
            for _level, _kind, fds in ancillary:  # keymaps of other seats' keyboards
                for fd in array.array("i", fds[:len(fds) - len(fds) % 4]):
                    os.close(fd)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.received += data
        obj, size_opcode = struct.unpack_from("<II", self.received)
        size = size_opcode >> 16
        args, self.received = self.received[8:size], self.received[size:]
        return obj, size_opcode & 0xFFFF, args
