// The dialog behind the menu item "Mouse On/Off": switches mouse support on
// (after checking that a driver answers) or off.
#pragma once

void MouseOnOff();
