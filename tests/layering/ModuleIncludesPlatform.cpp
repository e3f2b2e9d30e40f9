// A module source that reaches past the contracts into the platform: the build must refuse it.
#include "CommandFramework.h"
#include "Platform/UiModel.h"
