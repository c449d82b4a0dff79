// The title of a document that holds no file: the framework gives it to a new
// document, the frame shows it for a document without a title, and the document
// keeps it while its picture is empty.
#pragma once

inline constexpr char kUntitled[] = "Untitled";
