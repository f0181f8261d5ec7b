// Records eeprom_present at record[0] and block 3 at record[1..2], then
// writes block 3 back with its first word one higher and 4242 behind it,
// reads it again into record[3..4] and sets done.
extern u32 record;
extern u32 done;
u32 block[2];

void main() {
    eeprom_present(&record);
    eeprom_read(3, &record[1]);
    block[0] = record[1] + 1;
    block[1] = 4242;
    eeprom_write(3, &block);
    eeprom_read(3, &record[3]);
    done = 1;
stop:
    goto stop;
}
