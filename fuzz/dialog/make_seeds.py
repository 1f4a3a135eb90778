# Writes the dialog fuzzer's seeds (DIALOGEX templates with an input script); usage: make_seeds.py DIR resources/launcher.dlg
import os
import struct
import sys
out = sys.argv[1]
def u16(v): return struct.pack('<H', v & 0xFFFF)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def i16(v): return struct.pack('<h', v)
def text(s): return b''.join(u16(ord(c)) for c in s) + u16(0)
def name(v):
    if isinstance(v, int): return u16(0xFFFF) + u16(v)
    return text(v)
def template(style, cx, cy, items, title='', font=True, menu='', cls=''):
    b = u16(1) + u16(0xFFFF) + u32(0) + u32(0) + u32(style) + u16(len(items))
    b += i16(0) + i16(0) + i16(cx) + i16(cy) + name(menu) + name(cls) + text(title)
    if style & 0x40:
        b += u16(7) + u16(0) + bytes([0, 1]) + text('Small Fonts')
    for (istyle, x, y, w, h, ident, icls, itext, extra) in items:
        while len(b) % 4: b += b'\0'
        b += u32(0) + u32(0) + u32(istyle) + i16(x) + i16(y) + i16(w) + i16(h) + u32(ident)
        b += name(icls) + name(itext) + u16(len(extra)) + extra
    return b
def seed(fname, flags, script, body):
    data = bytes([flags, len(script)]) + bytes(script) + body
    open(os.path.join(out, fname), 'wb').write(data)
    print(fname, len(data))
launcher = open(sys.argv[2], 'rb').read()
CLICK0, CLICK1, CLICK2 = 5 | (0 << 3), 5 | (1 << 3), 5 | (2 << 3)
seed('launcher_enter', 0, [0], launcher)
seed('launcher_font_tab_space', 1, [3, 4, 2, 6 | (9 << 3), 1], launcher)
seed('launcher_click', 0, [CLICK0], launcher)
options = template(0x80C008C5, 140, 60, [
    (0x50010001, 0, 0, 140, 15, 1, 0x80, 'tessora', b''),
    (0x50010003, 0, 20, 140, 12, 1000, 0x80, 'sound', b''),
    (0x50010003, 0, 36, 140, 12, 1001, 'Button', 'full screen', b''),
    (0x50010000, 70, 48, 70, 12, 2, 'BUTTON', 'cancel', b''),
])
seed('options_click_boxes', 1, [CLICK1, CLICK2, 3, 2, 0], options)
seed('options_no_procedure', 2, [CLICK1, 7], options)
seed('options_end_first', 4, [CLICK2, 0], options)
odd = template(0x80C00085, -20, 9, [
    (0x50010006, -5, 1, 30, 2, 1000, 0x80, 'three', b''),
    (0x58010000, 10, 10, -40, 8, 1, 0x80, 'disabled', b'\x01\x02'),
    (0x50000000, 2, 2, 8, 3, 5, 0x82, 7, b''),
    (0x50010005, 30000, -30000, 32767, 32767, 1001, 'Static', 'far', b''),
], title='odd', font=False, menu=12, cls=0x8002)
seed('odd_geometry', 1, [3, 3, 2, 2, CLICK0, 4, 0], odd)
nofont = template(0x80C00000, 100, 30, [(0x50010001, 5, 5, 90, 20, 1, 0x80, '\u00e9t\u00e9', b'')])
seed('no_font_non_ascii', 0, [2], nofont)
