#pragma once

class CQuorvelParam;

// The value a typed envelope speed stands for ("3", "x3", "1/4", "2,5"): the speed is snapped
// to the common factors and turned into the -1..1 speed value, handed as (w + 1) / 2 to the
// parameter's conversion from a normalised value. Without a parameter the normalised value
// itself is returned. Nothing is clamped: speeds beyond 1/10..10 leave 0..1.
float parseSpeedText(const char* text, CQuorvelParam* parameter);
