// The window's key commands.
#pragma once
