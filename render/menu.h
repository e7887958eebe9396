// The control menu panel. Its four [+]/[-] buttons are polled and applied while it draws.
#pragma once

void drawMenu();
