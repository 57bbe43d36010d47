#pragma once
// A tone's second harmonic held in step with it over a press: the timbre of a
// note of music, which a key's pure tones lack.
//
// The frame DFTs of a tone's bin and of its second harmonic's bin share one
// phase reference and one hop, so a steady tone turns its values by one angle
// per hop and a harmonic locked to it by twice that angle. Each is added up
// along its own turn over stretches of at most `stretch` values (along a long
// press a small error of the measured turn would add up to a turn of its own);
// the harmonic's power so added over the tone's is the measure. A sound in the
// harmonic's bin that is not locked to the tone (another tone's leak, a note of
// its own, speech) turns at its own rate and adds up to little.
#include <complex>
#include <cstddef>

// tone, harmonic: count values each, one per hop; turn: the tone's in radians
// per hop. 0 where the tone adds up to nothing.
double lockedHarmonicShare(const std::complex<double>* tone, const std::complex<double>* harmonic, size_t count,
                           double turn, size_t stretch);
