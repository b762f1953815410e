#!/bin/sh
# Sets up the network namespace it runs in as a machine of its own: loopback up,
# where the stand-in listens, and one link carrying the default route, so that
# korvi finds a connected interface. Nothing answers beyond the link, and the
# route check's resolvers (198.18.0.53 and 2001:db8:ff::53) lie there: korvi
# only connects a UDP socket to them, so nothing is sent.
set -eu
ip link set lo up
ip link add korvi0 type veth peer name korvi1
ip addr add 198.18.0.2/24 dev korvi0
ip link set korvi1 up
ip link set korvi0 up
ip route add default via 198.18.0.1 dev korvi0
