"""What the latency scripts share: the moment a new screenshot appears in a folder (inotify:
the program publishes a complete file under its name, so creation is completion) and a
process's peak memory."""
import ctypes
import ctypes.util
import os
import select
import struct
import time

IN_CREATE, IN_MOVED_TO = 0x100, 0x80
_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)


def watch(folder):
    """A non-blocking inotify descriptor for new names in `folder`."""
    fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    _libc.inotify_add_watch(fd, folder.encode(), IN_CREATE | IN_MOVED_TO)
    return fd


def wait_new_file(fd, timeout=5.0):
    """(perf_counter time, name) of the next .jpg to appear."""
    os.set_blocking(fd, False)
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        # Asleep until the folder changes: a polling loop would take CPU from what it times
        # on a machine of two cores.
        if not select.select([fd], [], [], max(0.0, deadline - time.perf_counter()))[0]:
            break
        try:
            data = os.read(fd, 4096)
        except BlockingIOError:
            continue
        offset = 0
        while offset < len(data):
            _wd, mask, _cookie, length = struct.unpack_from("iIII", data, offset)
            name = data[offset + 16:offset + 16 + length].rstrip(b"\0")
            offset += 16 + length
            if mask & (IN_CREATE | IN_MOVED_TO) and name.endswith(b".jpg"):
                return time.perf_counter(), name.decode()
    raise RuntimeError("no file appeared")


def vm_hwm_mb(pid):
    """Peak resident memory of a process, in MB."""
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM")) / 1024
