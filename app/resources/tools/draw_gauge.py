#!/usr/bin/env python3
"""Draws the speed dial template src/gauge.svg: the scale on a metal ring round a
dark disc whose track the coloured arc and the tick ring of the program cover.
Angles follow the painter's convention (counter-clockwise from three o'clock);
the scale runs clockwise over 300 degrees from seven o'clock."""
import math
import pathlib

CX, CY = 753.475, 749.526
LABELS = {0: "0", 20: "1", 40: "5", 50: "10", 55: "20", 60: "30", 65: "50", 70: "75",
          75: "100", 80: "250", 85: "500", 90: "750", 95: "1000", 100: "+"}


def at(percent, radius):
    angle = math.radians(-120 - 300 * percent / 100)
    return CX + radius * math.cos(angle), CY - radius * math.sin(angle)


def band(radius_in, radius_out, from_deg, to_deg, large=0):
    """A ring sector between two radii, clockwise on screen from one angle to the other."""
    def point(r, deg):
        a = math.radians(deg)
        return CX + r * math.cos(a), CY - r * math.sin(a)
    x0, y0 = point(radius_out, from_deg)
    x1, y1 = point(radius_out, to_deg)
    x2, y2 = point(radius_in, to_deg)
    x3, y3 = point(radius_in, from_deg)
    return (f"M{x0:.3f} {y0:.3f} A{radius_out} {radius_out} 0 {large} 1 {x1:.3f} {y1:.3f} "
            f"L{x2:.3f} {y2:.3f} A{radius_in} {radius_in} 0 {large} 0 {x3:.3f} {y3:.3f} Z")


lines = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="1500px" height="1500px" viewBox="0 0 1500 1500">',
         ' <defs>',
         '  <linearGradient id="metal" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#70706F"/>'
         '<stop offset="0.55" stop-color="#F4F4F4"/><stop offset="1" stop-color="#FFFFFF"/></linearGradient>',
         '  <linearGradient id="innerMetal" x1="1" y1="1" x2="0" y2="0"><stop offset="0" stop-color="#70706F"/>'
         '<stop offset="0.55" stop-color="#F4F4F4"/><stop offset="1" stop-color="#FFFFFF"/></linearGradient>',
         ' </defs>',
         ' <g id="ext">',
         f'  <circle cx="{CX}" cy="{CY}" r="745" fill="url(#metal)"/>',
         f'  <circle cx="{CX}" cy="{CY}" r="582.42" fill="#232323"/>']
for percent, text in LABELS.items():
    x, y = at(percent, 668)
    fill = "#191D20" if percent % 10 else "#232323"
    lines.append(f'  <text x="{x:.1f}" y="{y + 24:.1f}" font-family="Roboto" font-size="68" font-weight="bold" '
                 f'text-anchor="middle" fill="{fill}">{text}</text>')
for i in range(17):
    x, y = at(100 * i / 16, 603)
    lines.append(f'  <circle cx="{x:.1f}" cy="{y:.1f}" r="7" fill="#ABABAB"/>')
for i in range(15):
    x1, y1 = at(100 * (i + 0.5) / 15, 592)
    x2, y2 = at(100 * (i + 0.5) / 15, 616)
    lines.append(f'  <line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="#0C66AC" '
                 f'stroke-width="9" stroke-linecap="round"/>')
lines += [' </g>',
          ' <g id="int">',
          f'  <g id="bottom_x5F_up"><path fill="#F5F9FC" d="{band(360, 582.42, -60, -120)}"/></g>',
          f'  <g id="bottom_x5F_down"><path fill="#F5F9FC" d="{band(582.42, 740, -62, -118)}"/></g>',
          f'  <circle cx="{CX}" cy="{CY}" r="360" fill="url(#innerMetal)"/>',
          f'  <circle cx="{CX}" cy="{CY}" r="338.222" fill="#232323" stroke="#DCDEE4" stroke-width="5"/>',
          f'  <path fill="#191D20" opacity="0.8" d="{band(365, 575, -120, -60, large=1)}"/>',
          ' </g>',
          ' <g id="debug" display="none"><rect x="0" y="0" width="1500" height="1500" fill="none" stroke="#FF0000"/></g>',
          '</svg>']
pathlib.Path(__file__).resolve().parent.parent.joinpath("src", "gauge.svg").write_text("\n".join(lines) + "\n")
