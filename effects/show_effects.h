// The eleven effects of the show, one static instance each, constructed in
// this order before the program's entry runs.
#pragma once

#include "effects/clouds.h"
#include "effects/flares.h"
#include "effects/flyby.h"
#include "effects/interlude.h"
#include "effects/logo.h"

extern efekt_01 the_efekt_01;
extern efekt_02 the_efekt_02;
extern efekt_03 the_efekt_03;
extern efekt_04 the_efekt_04;
extern efekt_05 the_efekt_05;
extern efekt_06 the_efekt_06;
extern efekt_07 the_efekt_07;
extern efekt_08 the_efekt_08;
extern efekt_09 the_efekt_09;
extern efekt_10 the_efekt_10;
extern efekt_11 the_efekt_11;
