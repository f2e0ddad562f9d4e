#pragma once
// The entry store: entry tables, field buffers and the list file.

#include "store/EntryTables.h"
#include "store/FieldBuffer.h"
#include "store/ListFile.h"
