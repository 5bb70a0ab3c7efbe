#!/usr/bin/env python3
"""A Windows-like file server: Samba's smbd (SMB on TCP 445) and nmbd
(NetBIOS names on UDP 137) with a configuration of their own, every state
folder under --state. Shares: a disk share Public (guest), a printer share
LabPrinter, and the hidden C$ and ADMIN$ (IPC$ is Samba's own). The pid file
is written once 445 accepts and 137 answers a node-status query."""
import os
import signal
import socket
import subprocess
import sys
import time

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--address', required=True)
p.add_argument('--netbios-name', required=True)
p.add_argument('--workgroup', default='LABGROUP')
p.add_argument('--state', required=True)
args = p.parse_args()
labsvc.start(args)

state = args.state
dirs = {name: os.path.join(state, name) for name in
        ('lock', 'state', 'cache', 'private', 'pid', 'ncalrpc', 'binddns', 'log', 'public', 'spool', 'c', 'admin')}
for d in dirs.values():
    os.makedirs(d, exist_ok=True)
os.chmod(dirs['spool'], 0o1777)
with open(os.path.join(dirs['public'], 'readme.txt'), 'w') as f:
    f.write('Lab file server\n')

conf = os.path.join(state, 'smb.conf')
with open(conf, 'w') as f:
    f.write(f"""[global]
netbios name = {args.netbios_name}
workgroup = {args.workgroup}
server string = Lab file server
server role = standalone server
interfaces = {args.address}/24
bind interfaces only = yes
smb ports = 445
security = user
map to guest = Bad User
guest account = nobody
restrict anonymous = 0
passdb backend = tdbsam:{dirs['private']}/passdb.tdb
lock directory = {dirs['lock']}
state directory = {dirs['state']}
cache directory = {dirs['cache']}
private dir = {dirs['private']}
pid directory = {dirs['pid']}
ncalrpc dir = {dirs['ncalrpc']}
binddns dir = {dirs['binddns']}
log file = {dirs['log']}/log.%m
max log size = 1000
load printers = no
printing = bsd
printcap name = /dev/null
disable spoolss = yes
registry shares = no
usershare path =
local master = no
domain master = no
preferred master = no
os level = 0
wins support = no
dns proxy = no

[Public]
path = {dirs['public']}
guest ok = yes
read only = yes

[LabPrinter]
path = {dirs['spool']}
printable = yes
guest ok = yes
print command = /bin/true %s
lpq command = /bin/true
lprm command = /bin/true

[C$]
path = {dirs['c']}
guest ok = yes
read only = yes

[ADMIN$]
path = {dirs['admin']}
guest ok = yes
read only = yes
""")

children = []


def stop(*_):
    for c in children:
        if c.poll() is None:
            c.terminate()
    deadline = time.monotonic() + 5
    for c in children:
        try:
            c.wait(max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            c.kill()
    sys.exit(0)


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGALRM, stop)

for daemon in ('smbd', 'nmbd'):
    children.append(subprocess.Popen(
        [daemon, '--foreground', '--no-process-group', '--debug-stdout', '-d', '1', '-s', conf],
        stdin=subprocess.DEVNULL, pass_fds=()))

NODE_STATUS = (b'\x12\x34\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00'
               + b'\x20CK' + b'A' * 30 + b'\x00\x00\x21\x00\x01')


def smb_ready():
    try:
        with socket.create_connection((args.address, 445), timeout=0.5):
            return True
    except OSError:
        return False


def names_ready():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(0.3)
    try:
        s.sendto(NODE_STATUS, (args.address, 137))
        return len(s.recv(1500)) > 56
    except OSError:
        return False
    finally:
        s.close()


deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    if any(c.poll() is not None for c in children):
        print('samba_host: a daemon ended early', file=sys.stderr)
        stop()
    if smb_ready() and names_ready():
        labsvc.ready(args)
        break
    time.sleep(0.1)
else:
    print('samba_host: not ready after 30 s', file=sys.stderr)
    stop()

while True:
    for c in children:
        if c.poll() is not None:
            print('samba_host: %s ended' % c.args[0], file=sys.stderr)
            stop()
    time.sleep(1)
