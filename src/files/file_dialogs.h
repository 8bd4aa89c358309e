// The File menu's dialogs for choosing a programming file: Open, which reads
// the file chosen, and Save As, which saves the set under a new name.
#pragma once

namespace kb {

// Open: browses drives and directories for a programming file and reads it.
// The drive and directory reached stay current afterwards.
void LoadFile();
// Save As: asks for a new name, makes it the current file and saves the set.
void SaveAsFile();

}  // namespace kb
