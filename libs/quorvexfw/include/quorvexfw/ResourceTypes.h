// Everything needed to read the platform's binary resource formats: chunks,
// typed values and string pools, compiled XML documents, configurations and
// resource tables.
#pragma once

#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResXMLTree.h"
