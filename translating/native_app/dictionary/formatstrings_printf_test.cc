#include "translating/native_app/dictionary/formatstrings.h"

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"
