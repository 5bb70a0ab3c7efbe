#pragma once

// Packets a second a sweep may send (ARP and ICMP together): the default,
// and the bounds a setting or --rate is held to.
inline constexpr int DefaultSweepRate = 5000;
inline constexpr int MinSweepRate = 10;
inline constexpr int MaxSweepRate = 100000;
