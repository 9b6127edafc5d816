// The effect instances, in their order of construction.
#include "effects/show_effects.h"

efekt_01 the_efekt_01;
efekt_02 the_efekt_02;
efekt_03 the_efekt_03;
efekt_04 the_efekt_04;
efekt_05 the_efekt_05;
efekt_06 the_efekt_06;
efekt_07 the_efekt_07;
efekt_08 the_efekt_08;
efekt_09 the_efekt_09;
efekt_10 the_efekt_10;
efekt_11 the_efekt_11;
