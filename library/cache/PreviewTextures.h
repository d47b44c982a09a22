#pragma once

#include <QString>

// Textures shown only as a live preview (an image the user is about to
// import, which lies outside the textures folders), by a name that no
// texture file has: the names are random, live in this process only and
// stop resolving when the preview ends, so a document naming one gets
// nothing.
// GUI thread registers; the media cache's workers resolve.
namespace PreviewTextures {

// A new preview name for the file at path.
QString add(const QString& path);
void remove(const QString& name);
// The file behind a live preview name; empty for any other name.
QString resolve(const QString& name);
// True for names of the preview form (live or not): such names are never
// looked for in the textures folders.
bool isPreviewName(const QString& name);

} // namespace PreviewTextures
