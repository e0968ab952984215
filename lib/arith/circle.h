// The circle cut into octants, for cosines and sines computed without the
// C library: an angle of o eighths of a turn plus u of an eighth (u in
// [0, 1)) has its cosine and sine among +-cos(u pi/4) and +-sin(u pi/4)
// of the first octant, with u taken from the far end of odd octants.
#ifndef FFTDATA_CIRCLE_H
#define FFTDATA_CIRCLE_H

// Which first-octant value each of cos and sin of octant o (0 to 7) is,
// and its sign: the first octant is read from its far end (at 1 - u) in odd
// octants; cos is then sin(u pi/4) where cos_from_sin, and sin is the other.
struct octant {
    bool far_end;       // u is read as 1 - u
    bool cos_from_sin;  // cos theta = +-sin(u pi/4), sin theta = +-cos(u pi/4)
    bool cos_neg;
    bool sin_neg;
};

constexpr octant octant_of(unsigned o)
{
    o &= 7u;
    return {(o & 1u) != 0, ((o + 1u) & 2u) != 0, ((o + 2u) & 4u) != 0, (o & 4u) != 0};
}

#endif
