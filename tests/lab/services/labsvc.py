"""What every lab service shares: a bounded lifetime and a pid file that
says "listening" (written only after the sockets are bound)."""
import argparse
import os
import signal
import socket


def parser(description):
    p = argparse.ArgumentParser(description=description)
    p.add_argument('--pidfile', required=True)
    p.add_argument('--lifetime', type=int, default=3 * 3600,
                   help='seconds until the service ends by itself')
    return p


def start(args):
    # A forgotten lab must not run forever: the default SIGALRM action ends us.
    signal.alarm(args.lifetime)


def ready(args):
    tmp = args.pidfile + '.tmp'
    with open(tmp, 'w') as f:
        f.write('%d\n' % os.getpid())
    os.rename(tmp, args.pidfile)


def append_line(path, line):
    # Open per line so a test may truncate or remove the log at any time.
    with open(path, 'a') as f:
        f.write(line + '\n')


def multicast_socket(group, port, address):
    """A UDP socket on `port` that has joined `group` on the host's `address`
    and sends its multicast from there."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(('0.0.0.0', port))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    socket.inet_aton(group) + socket.inet_aton(address))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
    return sock
