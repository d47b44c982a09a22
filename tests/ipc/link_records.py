#!/usr/bin/env python3
"""Reads and writes the link's records with Python's struct module, from the
offsets of the message catalogue alone, so that a wrong offset shared by both
ends of the C++ code cannot pass unnoticed.

  link_records.py decode FILE   print one line per record in FILE
  link_records.py encode FILE   write one record of every kind to FILE

FILE holds records one after another, each preceded by its length as a
little-endian uint32.
"""
import struct
import sys


def rect(buf, off):
    # On the wire: left, right, top, bottom.
    left, right, top, bottom = struct.unpack_from('<4i', buf, off)
    return '%d,%d,%d,%d' % (left, top, right, bottom)


def name(buf, off, width):
    raw = buf[off:off + width]
    return raw.split(b'\0', 1)[0].decode('latin-1')


def utf16(buf, off, units):
    raw = buf[off:off + 2 * units]
    chars = []
    for i in range(0, len(raw), 2):
        c = struct.unpack_from('<H', raw, i)[0]
        if c == 0:
            break
        chars.append('%04x' % c)
    return ':'.join(chars)


def decode(buf):
    sel = struct.unpack_from('<i', buf, 0)[0]
    f = []
    if sel == 2:
        f.append('flags=' + ''.join(str(b) for b in buf[4:18]))
        f.append('bg=%d,%d,%d,%d' % struct.unpack_from('<4H', buf, 18))
        f.append('fg=%d,%d,%d,%d' % struct.unpack_from('<4H', buf, 26))
    elif sel in (3, 4):
        f.append('id=%d' % struct.unpack_from('<i', buf, 4))
        f.append('bps=%d mask=%d case=%d' % struct.unpack_from('<3B', buf, 8))
        f.append('doc=' + utf16(buf, 11, 256))
        f.append('image=' + rect(buf, 524))
        f.append('whole=' + rect(buf, 540))
        f.append('sel=' + rect(buf, 556))
        f.append('model=%d channels=%d alpha=%d' % struct.unpack_from('<3B', buf, 572))
        f.append('icc=' + name(buf, 575, 33))
    elif sel in (10, 12):
        f.append('block=' + name(buf, 4, 32))
    elif sel in (11, 13, 15, 17, 21, 27):
        f.append('value=%d' % struct.unpack_from('<i', buf, 4))
    elif sel == 16:
        f.append('band=' + rect(buf, 4))
        f.append('rate=%d' % struct.unpack_from('<i', buf, 20))
        f.append('b24=%d first=%d' % struct.unpack_from('<2B', buf, 24))
        f.append('rowbytes=%d bps=%d spp=%d' % struct.unpack_from('<3i', buf, 28))
        f.append('model=%d channels=%d alpha=%d' % struct.unpack_from('<3B', buf, 40))
        f.append('block=' + name(buf, 43, 32))
    elif sel == 18:
        f.append('band=' + rect(buf, 4))
        f.append('nomask=%d first=%d' % (buf[20], buf[22]))
        f.append('rowbytes=%d bps=%d spp=%d' % struct.unpack_from('<3i', buf, 24))
        f.append('block=' + name(buf, 44, 32))
    elif sel == 19:
        f.append('result=%d hasmask=%d' % (struct.unpack_from('<i', buf, 4)[0], buf[8]))
    elif sel == 20:
        f.append('band=' + rect(buf, 4))
        f.append('rowbytes=%d bps=%d spp=%d model=%d channels=%d' % struct.unpack_from('<5i', buf, 20))
        f.append('alpha=%d' % buf[40])
        f.append('block=' + name(buf, 41, 32))
        f.append('recreated=%d' % buf[73])
    elif sel == 22:
        f.append('apply=%d' % buf[4])
    elif sel == 24:
        f.append('id=%d result=%d' % struct.unpack_from('<2i', buf, 4))
    elif sel == 29:
        f.append('filter=' + name(buf, 4, 32))
        f.append('unique=' + name(buf, 36, 32))
        f.append('flags=%d%d%d' % tuple(buf[68:71]))
        f.append('setting=' + utf16(buf, 71, 65))
    elif sel == 36:
        f.append('value=%d max=%d' % struct.unpack_from('<2i', buf, 4))
    elif sel == 37:
        n = struct.unpack_from('<i', buf, 4)[0]
        f.append('reason=' + buf[8:8 + n].decode('utf-8').encode('unicode_escape').decode('ascii'))
    return ('%d/%d ' % (sel, len(buf)) + ' '.join(f)).rstrip()


def pack_rect(l, t, r, b):
    return struct.pack('<4i', l, r, t, b)


def padded(text, width):
    raw = text.encode('latin-1')
    return raw + b'\0' * (width - len(raw))


def encode():
    recs = []
    recs.append(struct.pack('<i', 0))
    host = bytearray(36)
    struct.pack_into('<i', host, 0, 2)
    host[4:18] = bytes([0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1])
    struct.pack_into('<4H', host, 18, 10, 20, 30, 255)
    struct.pack_into('<4H', host, 26, 200, 150, 100, 255)
    recs.append(bytes(host))
    sess = bytearray(608)
    struct.pack_into('<iiBBB', sess, 0, 4, 1, 4, 1, 0)
    doc = 'Añb'.encode('utf-16-le')
    sess[11:11 + len(doc)] = doc
    sess[524:540] = pack_rect(0, 0, 1200, 700)
    sess[540:556] = pack_rect(0, 0, 1300, 800)
    sess[556:572] = pack_rect(10, 20, 30, 40)
    struct.pack_into('<3B', sess, 572, 3, 3, 1)
    sess[575:608] = padded('4711', 33)
    recs.append(bytes(sess))
    recs.append(struct.pack('<i', 10) + padded('SetParams47110', 32))
    recs.append(struct.pack('<ii', 15, 1234))
    band = bytearray(76)
    struct.pack_into('<i', band, 0, 16)
    band[4:20] = pack_rect(0, 500, 1200, 700)
    struct.pack_into('<iBB', band, 20, 1, 0, 1)
    struct.pack_into('<3i', band, 28, 7200, 2, 3)
    struct.pack_into('<3B', band, 40, 0, 3, 0)
    band[43:75] = padded('Inabc0', 32)
    recs.append(bytes(band))
    mask = bytearray(76)
    struct.pack_into('<i', mask, 0, 18)
    mask[4:20] = pack_rect(5, 6, 7, 8)
    mask[22] = 1
    struct.pack_into('<3i', mask, 24, 4, 2, 1)
    mask[44:76] = padded('MaskBufferabc0', 32)
    recs.append(bytes(mask))
    out = bytearray(76)
    struct.pack_into('<i', out, 0, 20)
    out[4:20] = pack_rect(0, 0, 100, 50)
    struct.pack_into('<5i', out, 20, 400, 1, 4, 0, 3)
    out[40] = 1
    out[41:73] = padded('OutDataabc1', 32)
    out[73] = 1
    recs.append(bytes(out))
    recs.append(struct.pack('<iB3x', 22, 1))
    recs.append(struct.pack('<iii', 24, 1, -108))
    nl = bytearray(204)
    struct.pack_into('<i', nl, 0, 29)
    nl[4:36] = padded('Film', 32)
    nl[36:68] = padded('lumetra.film', 32)
    nl[68:71] = bytes([1, 0, 1])
    s = 'Ωx'.encode('utf-16-le')
    nl[71:71 + len(s)] = s
    recs.append(bytes(nl))
    recs.append(struct.pack('<iiii', 36, -1, 1000, 0))
    why = bytearray(768)
    text = 'Cannot read 画像.'.encode('utf-8')
    struct.pack_into('<ii', why, 0, 37, len(text))
    why[8:8 + len(text)] = text
    recs.append(bytes(why))
    return recs


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'decode':
        data = open(path, 'rb').read()
        off = 0
        while off < len(data):
            n = struct.unpack_from('<I', data, off)[0]
            print(decode(data[off + 4:off + 4 + n]))
            off += 4 + n
    else:
        with open(path, 'wb') as f:
            for r in encode():
                f.write(struct.pack('<I', len(r)) + r)


if __name__ == '__main__':
    main()
