#pragma once

// Everything a component built on the Audio Unit SDK stand-in needs.
#include <ausdk/APFactory.h>
#include <ausdk/AUBase.h>
#include <ausdk/AUBaseLookup.h>
#include <ausdk/AUBufferList.h>
#include <ausdk/AUEffectBase.h>
#include <ausdk/AUElement.h>
#include <ausdk/AUException.h>
#include <ausdk/AUIOElement.h>
#include <ausdk/AUInputElement.h>
#include <ausdk/AUOutputElement.h>
#include <ausdk/AUScope.h>
#include <ausdk/ComponentBase.h>
