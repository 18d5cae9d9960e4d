#pragma once

#include <string_view>

class TiXmlDocument;

namespace Core {

// Every XML text goes to TinyXML through these. Its parser steps over a UTF-8 character by the
// length its lead byte claims, up to four bytes, and looks at the byte it lands on: a text that
// ends inside a character makes it step over the terminating zero. The parser therefore reads a
// copy that ends in as many zero bytes as that step can cross. A zero byte inside the text ends
// it there, as for any text handed to the parser.

// Parses the text into the document; true when the parser reports no error (what it read before
// an error stays in the document).
bool parse_xml_text(TiXmlDocument& document, std::string_view text);

// Reads the whole file and parses it as above, its line ends made "\n" as the parser's own file
// reader makes them; false when the file cannot be read or the parser reports an error.
bool load_xml_file(TiXmlDocument& document, const char* path);

}  // namespace Core
