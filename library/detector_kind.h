#pragma once
// The detectors by what they find: grid, the window's block detector; q24, the
// telephone-grade one; clip, caller-ID messages (FSK, and DTMF through q24).
enum DetectorKind { DETECTOR_GRID, DETECTOR_Q24, DETECTOR_CLIP };
