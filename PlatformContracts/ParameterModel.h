// What the module may use of the platform's parameter model and knowledge services.
#pragma once

#include "Parameters/QORIPLMParameter.h"
#include "Parameters/QORKnowledgeTypes.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"
