#pragma once

class QTextEdit;

// Replaces the log's content with the start-up hints (two icons included).
// The log is writable only while this writes.
void ShowWelcomeText(QTextEdit *MemoLog);
