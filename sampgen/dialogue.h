// The dialogue: the banner, then each question and its answer in turn.
#ifndef SAMPGEN_DIALOGUE_H
#define SAMPGEN_DIALOGUE_H

#include "run.h"

// Asks every question and reads every answer into a; false, reported, when
// an answer is refused, the input ends or the console cannot be written.
bool smp_dialogue(smp_request* a);

#endif
