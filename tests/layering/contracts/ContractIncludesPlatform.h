// A contract header that reaches into the platform: compiled alone, it must not build.
#pragma once
#include "Platform/UiModel.h"
