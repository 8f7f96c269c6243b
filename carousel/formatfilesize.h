#pragma once

#include <QString>

// A size as the carousel shows it: "500Byte", "1.50KB", "1.00MB", "2.25GB".
QString formatFileSize(qint64 size);
