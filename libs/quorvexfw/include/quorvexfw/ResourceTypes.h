// Everything needed to read the platform's binary resource formats: chunks,
// typed values and string pools, compiled XML documents, configurations and
// resource tables.
#pragma once

#include "quorvexfw/DynamicRefTable.h"
#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResTableConfig.h"
#include "quorvexfw/ResTableFormat.h"
#include "quorvexfw/ResXMLTree.h"
