// The elements of a values file that are not resources themselves:
//   <skip>, <eat-comment>       ignored with everything inside
//   <public>, <public-padding>  fixed identifiers, and public R symbols
//   <java-symbol>               symbols kept for the R class
//   <private-symbols>           the package of private symbols (deprecated)
//   <add-resource>              lets an overlay add a resource
//   <declare-styleable>         a styleable and its attributes
//   <attr>                      an attribute definition
// Each is read through its end tag.
#pragma once

#include "compile/values/ValuesFileState.h"
#include "utils/Errors.h"

// Compiles the element the parser is on when it is one of the above and
// returns true, with *outErr UNKNOWN_ERROR when the file must end at once;
// false (reading nothing) for any other element. Other problems are reported
// and set f.hasErrors.
bool compileNonResource(ValuesFileState& f, quorvex::status_t* outErr);
