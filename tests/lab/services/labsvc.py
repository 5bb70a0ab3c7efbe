"""What every lab service shares: a bounded lifetime and a pid file that
says "listening" (written only after the sockets are bound)."""
import argparse
import os
import signal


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
