// The pass over the capture file: its header lines, less the numbers already
// known, become records of the list.
#pragma once

void ReadCaptureFile();
