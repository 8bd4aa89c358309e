"""The radio image entries of a new VHF set, as the end-to-end tests expect
them in files and in a radio's memory, and the programming file that holds
them."""

EMPTY = "___.____"
FILE_HEADER = "PC Programmer Data For Radio"


def vhf_set_entries(channels, narrow=()):
    """Entries 0x000 to 0x327 (header and channels 1 to 99) of a new VHF set
    with the given {index: (rx, tx)} channels; the channels of narrow have
    12.5 kHz spacing (as every channel left empty in a set read back has)."""
    entries = ["10", "00", "00", "00", "01", "01", "01", "00", "00", "00", "06"] + ["00"] * 5
    for k in range(99):
        rx, tx = channels.get(k, (EMPTY, EMPTY))
        flags = 0x10  # scan membership, as a new set has it
        if rx != EMPTY:
            flags |= 0x80
        if tx != EMPTY:
            flags |= 0x40
        if k in narrow:
            flags |= 0x02
        entries += ["%02X" % flags, "00", "00", rx[1:3], rx[4:6], rx[6] + tx[1], tx[2] + tx[4],
                    tx[5:7]]
    return entries


def vhf_file_bytes(channels, header=None, flags=None, narrow=()):
    """The programming file of a new VHF set with the given {index: (rx, tx)}
    channels (narrow as for vhf_set_entries); header entries replaced by
    {index: text} and channel flag entries by {record: text}."""
    entries = vhf_set_entries(channels, narrow)
    for i, text in (header or {}).items():
        entries[i] = text
    for k, text in (flags or {}).items():
        entries[16 + 8 * k] = text
    entries.append("00")  # the spare record's flags close the file
    assert len(entries) == 809
    text = FILE_HEADER + "\r\n"
    for k, e in enumerate(entries):
        text += e + " "
        if (k + 1) % 16 == 0 and k + 1 < len(entries):
            text += "\r\n"
    return text.encode("ascii")
