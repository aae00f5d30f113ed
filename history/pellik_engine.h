// The storage engine's headers, for code that also uses Qt. Qt's `emit`
// keyword is a macro that would erase the engine's ChangeStream::emit, so it
// is lifted while the engine's declarations are read.
#pragma once

#pragma push_macro("emit")
#undef emit
#include "pellik/aes_box_cipher.h"
#include "pellik/box.h"
#include "pellik/pellik.h"
#include "pellik/storage_error.h"
#pragma pop_macro("emit")
