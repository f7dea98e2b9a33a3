// How deep TinyXML's recursive parser would go on a text, found without
// recursion, so that text nested too deeply can be refused before it
// overflows the stack.
//
// The scan reads the text as TinyXML 2.6.2 reads it in UTF-8 mode, step for
// step: comments, CDATA sections, declarations and other "<!"/"<?" markup,
// quoted and unquoted attribute values, self-closing elements, and TinyXML's
// own way of stepping through text (a UTF-8 lead byte takes as many bytes as
// it announces, a numeric character reference runs to its ';'). Markup that
// TinyXML skips therefore never counts, and markup it parses always does. Up
// to the point where TinyXML would stop with an error the depth is exact;
// after it the scan goes on in the same manner, which can only report more,
// never less, than TinyXML reached.
#pragma once

#include <cstddef>

namespace xmlnesting {

// The deepest nesting of elements in the text, counting each element
// (self-closing ones too) as one level: "<a/>" is 1, "<a><b/></a>" is 2.
// `text` ends at its first NUL, as TinyXML's does, and must be followed by
// at least three more NUL bytes (the padding TinyXML itself needs).
std::size_t maxDepth(const char* text);

}  // namespace xmlnesting
