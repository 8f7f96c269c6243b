#pragma once

// A file name is a string of bytes, UTF-8 or not, and the toolkit turns every
// name into text and back through the locale codec. This makes that codec one
// that gives each name back byte for byte: valid UTF-8 reads as itself, and
// each byte that belongs to no valid sequence reads as U+DC80..U+DCFF (a lone
// low surrogate, which no valid UTF-8 text holds) and is written back as that
// same byte. Only bytes 0x80..0xFF are carried so: no text can turn into a
// "/", a "." or a zero byte this way. Call after the application object
// exists and before any path is read; a second call changes nothing.
void platformUseFileNameCodec();
