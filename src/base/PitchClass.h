#pragma once

/** The pitch class of a MIDI note number: 0 for C up to 11 for B, below note 0 as well. */
constexpr int pitchClass (int note) noexcept
{
    return ((note % 12) + 12) % 12;
}
