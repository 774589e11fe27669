// The identifiers of the program's resources, shared by the resource script and the code
// (the resource compiler reads only the preprocessor's part of C).
#pragma once

#define DISPLAYADMIN_ICON 1
#define DISPLAYADMIN_ADD_PICTURE 101
#define DISPLAYADMIN_REMOVE_PICTURE 102
#define DISPLAYADMIN_SEARCH_ICON 103
